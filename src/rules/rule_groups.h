#pragma once
// The groups of the parcel validation, in the order it runs them.
#include "config/services.h"
#include "rules/rule_table.h"

// Validate once the services that reach the destination are known: the slot
// of srv_lvl (in the US-side code set when UsCodes) and its availability go
// into the context, then the three groups run.
bool ValidateWithServices(TShipment &Shipment, ValidationErrors &Errors, const TServices &Services, bool UsCodes);
// The province of every Canadian party but the shipper, from its postal code.
void DeriveProvinces(TShipment &Shipment);

// Destination, description, addresses, packages, references, services,
// containers and return services. Sets the home country in the context and
// the shipment's HasCOD.
void CheckParcelRules(RuleContext &c);
// Billing, payers, Saturday delivery, C.O.D., entry and clearance options,
// consolidated clearance and Tradequill.
void CheckBillingRules(RuleContext &c);
// Dangerous goods, dry ice, Vigilon, carbon neutral and the export declaration.
void CheckDangerousGoodsRules(RuleContext &c);

// ---- rules the cross-border validation shares -----------------------------------
// A required shipment reference (1 and 2) left blank.
void CheckRequiredReferences(RuleContext &c);
// Every invoice line in order, up to the first that breaks a rule.
void CheckInvoiceLineRules(RuleContext &c);
// A return label's upload date in the past.
void CheckUploadDateRule(RuleContext &c);
// A pickup return's date: after today, a business day, within 30 days.
void CheckPickupDateRules(RuleContext &c);
// A sold-to party with every address field blank.
bool SoldToIsBlank(const TShipperInfo &SoldTo);
// Gives a blank sold-to party the ship-to's name, address and numbers; true
// when it did.
bool CopyBlankSoldTo(TShipment &Shipment);
// The declared value a package may carry for a return-service kind.
double DeclaredValueLimit(int ReturnService);
