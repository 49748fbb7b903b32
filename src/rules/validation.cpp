/*
 * Sets up the rule context for a shipment and runs the parcel, billing and dangerous goods rules
 * over it in that order. Validate first derives provinces, then loads the services, and passes
 * both on to ValidateWithServices, which can also be called with services already at hand.
 */
#include "rules/validation.h"

#include "config/postal_codes.h"
#include "config/settings_globals.h"
#include "rating/service_selection.h"
#include "rules/rule_groups.h"
#include "shipments/shipment.h"

void DeriveProvinces(TShipment &Shipment) {
  TShipment &s = Shipment;
  for (TShipperInfo *party : {&s.ShipToParty, &s.SoldToParty, &s.BillToParty, &s.DutyPayerParty})
    if (party->Country == "CA") party->Province = ProvinceFromPostal(party->PostalCode);
}

bool ValidateWithServices(TShipment &Shipment, ValidationErrors &Errors, const TServices &Services, bool UsCodes) {
  // Errors may already hold entries, so success is judged by growth and not by an empty list.
  const size_t before = Errors.Count();
  const RuleSettings settings = CurrentRuleSettings();
  RuleContext c(Shipment, settings, Errors);
  c.Slot = TServices::SlotOfServiceCodeFor(UsCodes, Shipment.srv_lvl);
  // The slot is checked before the shift, because a code without a slot has no bit in the mask and
  // too large a shift is undefined.
  c.SlotAvailable = c.Slot < kNoServiceSlot && (Services.Available >> c.Slot & 1) != 0;
  CheckParcelRules(c);
  CheckBillingRules(c);
  CheckDangerousGoodsRules(c);
  return Errors.Count() > before;
}

bool Validate(TShipment &Shipment, ValidationErrors &Errors) {
  // The services are looked up with the derived provinces.
  DeriveProvinces(Shipment);
  TServices services;
  // Without an installation no service is known to reach anywhere.
  const bool usCodes = SystemSettings ? LoadServices(Shipment, services) : false;
  return ValidateWithServices(Shipment, Errors, services, usCodes);
}
