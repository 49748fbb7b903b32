// The cross-border rules, in the order they run: parties, the commercial
// invoice, pieces and shipper id, third-party billing, return services, the
// destination and ship-to, the ship-from, packages, references and services,
// billing by destination, the remaining options, then the PRO number.
#include "rules/rules_cross_border.h"

#include "config/postal_codes.h"
#include "config/shipping_terms.h"
#include "platform/utility.h"
#include "rating/rating_engines.h"
#include "rating/service_selection.h"
#include "rules/pro_numbers.h"
#include "rules/rule_groups.h"
#include "rules/rule_lookups.h"
#include "rules/rules_cross_border_context.h"
#include "rules/validation.h"
#include "shipments/shipment.h"
#include "shipments/shipment_rows.h"

namespace {

using cross_border::Courier;
using C = const RuleContext &;

// Trims before comparing, so " US " counts as US. PR is listed by itself because it can stand as a
// country code of its own.
bool InNorthAmerica(const std::string &Country) {
  const std::string c = util::Trim(Country);
  return c == "CA" || c == "US" || c == "PR";
}
// Unlike InNorthAmerica this compares the text as it is, without trimming.
bool USorPR(const std::string &Country) { return Country == "US" || Country == "PR"; }
// Exact comparison against a short list; an empty value matches only if the list itself holds an
// empty text.
bool OneOf(const std::string &Value, std::initializer_list<const char *> Values) {
  for (const char *v : Values)
    if (Value == v) return true;
  return false;
}

// Sold-to (1-6) and bill-to (18-23) alike.
const TRule kPartyRules[] = {
    {PartyNameBlank, Numbered(5293), 12250},
    {[](C c) { return PartyCityBlank(c) && InNorthAmerica(c.Party->Country); }, Numbered(5287), 12251},
    {[](C c) { return PartyProvinceBlank(c) && InNorthAmerica(c.Party->Country); }, Numbered(5295), 12252},
    {PartyAddressBlank, Numbered(5286), 12253},
    {PartyCountryBlank, Numbered(5294), 12255},
    {PartyPostalInvalid, Numbered(5291), 12256},
};

// Only name and country are tested this early; the ship-to city, province, address and postal code
// follow in kShipToRules.
const TRule kShipToNameRules[] = {
    {[](C c) { return Blank(c.S.ShipToParty.Name); }, Numbered(5451), 12260},
    {[](C c) { return Blank(ShipTo(c)); }, Numbered(5452), 12261},
};

bool InvoiceCaptured(C c) {
  const TShipment &s = c.S;
  // All five conditions must hold before the invoice tables run. The courier text is compared, so
  // c.Courier has to be set before this is called.
  return s.pkg_type != 1 && !s.documents && c.Set.CaptureNACBInvoice && s.RS == 0 && Courier(c) != "USPS Mail";
}

// The last row only makes sure there is a line at all; the contents of the lines are left to
// CheckInvoiceLineRules, which runs right after this table.
const TRule kInvoiceRules[] = {
    {[](C c) { return Blank(c.S.invoice_no); }, Numbered(5453), 12228},
    {[](C c) { return c.S.curr_type.empty(); }, Numbered(5454), 12229},
    {[](C c) { return Blank(c.S.cst_broker); }, Numbered(5497, "Customs Broker must be supplied"), -1},
    {[](C c) { return !IsIncotermCode(c.S.terms_sale); }, Numbered(5455), 12230},
    {[](C c) { return c.S.InvoiceLines.empty(); }, Fixed("At least one invoice line must be entered."), -1},
};

// Only pkg_type 0 may have more than one piece: type 2 with a pkg_count of 2 breaks the row, with
// 1 it passes.
const TRule kPiecesRules[] = {
    {[](C c) { return c.S.pkg_type != 0 && c.S.pkg_count > 1; },
     Numbered(5496, "Only shipments with a Package Type of Package can have multiple pieces."), 12231},
};

// This row and the next have no Breaks function, so they must not be put in a table for
// CheckRules. CheckShipperId makes the decision itself and hands them to ReportRule.
const TRule kShipperMissing{nullptr, Numbered(5494, "Invalid Shipper ID.  Shipper cannot be found."), -1};
const TRule kShipperNotVelmarch{nullptr, Fixed("Invalid Shipper ID.  Shipper must have Velmarch enabled."), -1};

// The shipper's row in the multi-shipper directory's SHIPPER: found, and Velmarch on.
void CheckShipperId(RuleContext &c) {
  // The directory is consulted only in reseller or multi-shipper setups; otherwise the id goes
  // unchecked here.
  if (!c.Set.Reseller && !c.Set.MultiShipper) return;
  const std::string &id = c.S.ShipperParty.ShipperId;
  shipments::OpenTable table(c.Set.MultiShipperDir + "\\SHIPPER", "SHIPPER_ID");
  // An empty id counts as missing without a seek, and any seek result other than r4success does
  // too. The NACB field is read only after a successful seek, because it comes from the record the
  // seek landed on.
  if (id.empty() || d4seek(table.get(), id) != r4success)
    ReportRule(kShipperMissing, c);
  else if (!tfetch(table.get(), "NACB"))
    ReportRule(kShipperNotVelmarch, c);
}

// Only the option F/C is tested, and the account it needs is the ship-to party's.
const TRule kFreightCollectRules[] = {
    {[](C c) { return c.S.bill_opt == "F/C" && Blank(c.S.ShipToParty.Account); },
     Fixed("Account must be provided for freight collect shipments"), -1},
};

const TRule kReturnServiceRules[] = {
    {[](C c) {
       // The row breaks for everything but US to US with an origin outside AK and HI, so a return
       // from CA or from AK is refused.
       const TShipperInfo &from = c.S.ShipperParty;
       return !(from.Country == "US" && ShipTo(c) == "US" && from.Province != "AK" && from.Province != "HI");
     },
     Numbered(5552, "Return Services shipments must be U.S. domestic."), -1},
    {[](C c) { return c.S.RS == 2 && c.S.ShipToParty.EmailAsn.empty(); },
     Numbered(5553, "E-mail Return Label shipment requires a valid E-mail address."), -1},
    {[](C c) {
       // RS 4 and 5 need both contact and phone; one of them missing is enough to break the row.
       const TShipperInfo &from = c.S.ShipperParty;
       return (c.S.RS == 4 || c.S.RS == 5) && (from.Contact.empty() || from.Phone.empty());
     },
     Numbered(7079, "For QOR Tallowby, the PICKUP FROM contact name and phone number are required."), -1},
    {[](C c) { return !OneOf(c.S.bill_opt, {"PRE", "TPB"}); },
     Numbered(5488, "Return Services shipments billing options must be Prepaid or Third Party Billed."), -1},
};

// Every package, without stopping.
const TRule kReturnValueRules[] = {
    {[](C c) { return c.Package->DECL_VAL > DeclaredValueLimit(c.S.RS); }, Numbered(5239), 12232,
     [](C c) { return std::vector<MessageArg>{MsgNumber(DeclaredValueLimit(c.S.RS))}; }},
};

const TRule kEnvelopeAndDestinationRules[] = {
    {[](C c) {
       // Null when the package list is empty, hence the test before its amounts are read. Only the
       // first package is looked at; more than one piece with pkg_type 1 is already reported by
       // kPiecesRules.
       const TPackage *first = PackageAt(c.S, 0);
       return c.S.pkg_type == 1 && ((first && (first->DECL_VAL > 0 || first->COD_AMT > 0)) || c.S.x_cod_amt > 0);
     },
     Numbered(5210), -1},
    {[](C c) { return !IsValidDestination(ShipTo(c)); },
     Numbered(5495, "Shipto country is not a valid QOR destination"), 12998},
};

// City and province are demanded for CA, US and PR only, the address line and a valid postal code
// for every country. The description row concerns PR alone, and only when RS is 0.
const TRule kShipToRules[] = {
    {[](C c) {
       return c.S.RS == 0 && ShipTo(c) == "PR" && IsVagueDescription(c.S, ShipTo(c), c.S.customs_d, false, c.Set);
     },
     Numbered(5499, "Description invalid, please be more specific."), 12999},
    {[](C c) { return Blank(c.S.ShipToParty.City) && InNorthAmerica(ShipTo(c)); }, Numbered(5208), 12200},
    {[](C c) { return Blank(c.S.ShipToParty.Province) && InNorthAmerica(ShipTo(c)); }, Numbered(5224), 12201},
    {[](C c) { return Blank(c.S.ShipToParty.Address[0]); }, Numbered(5199), 12202},
    {[](C c) { return !IsValidPostalCode(ShipTo(c), c.S.ShipToParty.PostalCode); }, Numbered(5214), 12203},
};

// Run on the shipper for returns only. Unlike kPartyRules, these rows demand city and province
// whatever the country.
const TRule kShipFromRules[] = {
    {PartyNameBlank, Numbered(5545, "Ship From Company cannot be blank"), 12102},
    {PartyAddressBlank, Numbered(5546, "Ship From Address Line 1 cannot be blank"), 12105},
    {PartyPostalBlank, Numbered(5547, "Ship From Postal Code cannot be blank"), 12106},
    {PartyCityBlank, Numbered(5548, "Ship From City cannot be blank"), 12103},
    {PartyProvinceBlank, Numbered(5549, "Ship From Province cannot be blank"), 12104},
};

// The zones of the shipment's own lane from the parcel engine. A parcel
// (CARRIER 1) is the engine's current shipment since it was rated; any other
// courier is loaded into it here, so that the zones are never those of
// whatever shipment the engine held last.
void WorkOutSlot(cross_border::Context &c) {
  TShipment &s = c.S;
  c.Slot = TServices::SlotOfServiceCodeFor(true, s.srv_lvl);
  // The shipment has to be set up before the rates are calculated, and both must precede
  // SetServiceAvailability and GetZone below, which read the result.
  if (s.CARRIER >= 2) {
    SetupUSRatingShipment(s, c.Slot);
    CalculateUSRates("usprates");
  }
  TServices services;
  SetServiceAvailability(services, s.pkg_type, s.ShipToParty.PostalCode);
  c.Zone = services.GetZone(c.Slot);
  // One bit for each slot, and the range test comes first so that "no slot" never reaches the
  // shift. With Available 38 (binary 100110), slot 2 gives 38 >> 2 = 9, whose low bit is 1, so it
  // is available; slot 3 gives 4, whose low bit is 0, so it is not.
  c.SlotAvailable = c.Slot < kNoServiceSlot && (services.Available >> c.Slot & 1) != 0;
}

// The test for a missing service differs by destination: CA looks at SlotAvailable for CARRIER
// below 2, US and PR look for zone -1 with CARRIER 1, and all other countries look at
// SlotAvailable whatever the CARRIER.
const TRule kServiceRules[] = {
    {[](C c) { return ShipTo(c) == "CA" && !c.SlotAvailable && c.S.CARRIER < 2; }, Numbered(5215), 12208},
    {[](C c) { return USorPR(ShipTo(c)) && c.S.CARRIER == 1 && cross_border::Zone(c) == -1; }, Numbered(5217), 12209},
    {[](C c) {
       return USorPR(ShipTo(c)) && c.S.CARRIER == 1 && c.S.RS != 0 && c.Slot != 1 && c.Slot != 4 && c.Slot != 5 &&
              c.Slot != 6;
     },
     Fixed("Invalid Service Level selected for Return Service shipment."), -1},
    {[](C c) { return USorPR(ShipTo(c)) && c.S.CARRIER == 1 && c.S.RES_IND && c.Slot == 3; },
     Fixed("Skytwin A.M. service cannot be combined with residential."), -1},
    {[](C c) { return !InNorthAmerica(ShipTo(c)) && !c.SlotAvailable; }, Numbered(5216), 12210},
};

// Types 3 and 4 are refused in slots 3 to 6, types 1 and 2 in slots 4 to 6, so slot 3 still takes
// types 1 and 2. No chosen slot (7) breaks neither row.
const TRule kContainerRules[] = {
    {[](C c) { return (c.S.pkg_type == 3 || c.S.pkg_type == 4) && c.Slot >= 3 && c.Slot <= 6; }, Numbered(5207),
     12211},
    {[](C c) { return (c.S.pkg_type == 1 || c.S.pkg_type == 2) && c.Slot >= 4 && c.Slot <= 6; }, Numbered(5207),
     12211},
};

void CheckServices(RuleContext &c) {
  TShipment &s = c.S;
  // A zone of -1 means none was found and must not be written as text; serv_zone then keeps what
  // it held.
  if (USorPR(ShipTo(c)) && s.CARRIER == 1 && cross_border::Zone(c) != -1)
    s.serv_zone = std::to_string(cross_border::Zone(c));
  CheckRules(kServiceRules, c);
  // Only an empty zone gets the filler, so a zone written above or already on the shipment
  // survives.
  if (s.serv_zone.empty()) s.serv_zone = "000";
  CheckRules(kContainerRules, c);
}

// The options accepted for CA, US and PR destinations; kBillingRules judges other destinations by
// separate rows.
bool HostBillOption(const std::string &Option) { return OneOf(Option, {"PRE", "CBS", "TPB", "COL"}); }

const TRule kBillingRules[] = {
    {[](C c) {
       // For US and PR a third-party payer must itself be in US or PR, and any option outside the
       // host list breaks the same row with the same message.
       const TShipment &s = c.S;
       return USorPR(ShipTo(c)) &&
              ((s.bill_opt == "TPB" && !USorPR(s.BillToParty.Country)) || !HostBillOption(s.bill_opt));
     },
     Numbered(5213), 12212},
    {[](C c) { return ShipTo(c) == "CA" && !HostBillOption(c.S.bill_opt); }, Numbered(5213), 12212},
    {[](C c) {
       return !InNorthAmerica(ShipTo(c)) && c.S.bill_opt == "TPB" && c.S.BillToParty.Country != "CA";
     },
     Numbered(5202), 12213, nullptr, 1},
    {[](C c) {
       // Only these three terms are looked up for the destination country. An option outside the
       // list passes this row, and the raw option text goes into the message.
       return !InNorthAmerica(ShipTo(c)) && OneOf(c.S.bill_opt, {"F/C", "F/D", "SDV"}) &&
              !CountryAllowsTerm(ShipTo(c), c.S.bill_opt);
     },
     Numbered(5204), 12215, [](C c) { return std::vector<MessageArg>{MsgText(c.S.bill_opt)}; }},
};

// Stops at the first package that carries a reference; null entries are passed over.
bool AnyDangerousGoodsReference(const TShipment &s) {
  for (int i = 0; i < PackagesInRange(s); ++i)
    if (const TPackage *p = PackageAt(s, i); p && p->DGCount() > 0) return true;
  return false;
}

// Dangerous goods are refused either way: IDG set breaks one row, and references on a package
// without IDG break the other. Testing for IDG being off keeps a shipment from getting both
// messages. The pickup postal code is checked as a US one because kReturnServiceRules accepts only
// US origins.
const TRule kRemainingRules[] = {
    {[](C c) { return c.S.sat_delv && !SaturdayDeliveryAllowed(c.S, ShipTo(c), c.Slot); }, Numbered(5227), 12216},
    {[](C c) { return Blank(c.S.TRUCK_NO) && c.S.RS == 0; }, Fixed("Truck or PRO number required for NACB shipments."),
     -1},
    {[](C c) { return Blank(c.S.NRV_ACCTNO); }, Fixed("JXR Account number required for NACB shipments."), -1},
    {[](C c) { return c.Slot == kNoServiceSlot && c.S.CARRIER <= 1; }, Numbered(5483, "Please Select a Service Level"),
     12271},
    {[](C c) { return c.S.pkg_type == 1 && c.S.CWT; }, Fixed("Cannot use hundred weight service for envelopes."), -1},
    {[](C c) { return c.S.RS != 0 && !IsValidPostalCode("US", c.S.ShipperParty.PostalCode); },
     Numbered(5550, "\"Pickup From\" Postal Code is not valid."), -1},
    {[](C c) { return c.S.IDG; }, Fixed("Dangerous Goods processing is not allowed."), -1},
    {[](C c) { return !c.S.IDG && AnyDangerousGoodsReference(c.S); },
     Fixed("Non-Dangerous Goods Shipments cannot have any Dangerous Goods References."), -1},
};

}  // namespace

// CWT rules Saturday out before lane or slot is considered. After that only slots 0 and 1 to US or
// PR qualify, so a shipment with no chosen slot is refused.
bool SaturdayDeliveryAllowed(const TShipment &Shipment, std::string_view Country, TServiceSlot Slot) {
  if (Shipment.CWT) return false;
  return (Country == "US" || Country == "PR") && (Slot == 0 || Slot == 1);
}

// Answers true when this call added errors, not when the shipment is valid. The shipment can be
// changed on the way, for example its serv_zone.
bool ValidateNACBShipment(TShipment &Shipment, ValidationErrors &Errors, bool /*AutoPrint*/) {
  TShipment &s = Shipment;
  // Errors already in the list when the call starts do not count towards the result.
  const size_t before = Errors.Count();
  // Held in a local because the context keeps only a reference to the settings, so they must
  // outlive c.
  const RuleSettings settings = CurrentRuleSettings();
  cross_border::Context c(s, settings, Errors);
  c.Courier = CourierDescription(s.CARRIER, ShipTo(c));

  // With VelmarchNB on, CopyBlankSoldTo is not called at all and the sold-to is always checked.
  // Otherwise the check is left out when that call answers true.
  if (settings.VelmarchNB || !CopyBlankSoldTo(s)) CheckParty(s.SoldToParty, kPartyRules, c);
  CheckRules(kShipToNameRules, c);
  if (InvoiceCaptured(c)) {
    CheckRules(kInvoiceRules, c);
    CheckInvoiceLineRules(c);
  }
  CheckRules(kPiecesRules, c);
  CheckShipperId(c);
  if (s.bill_opt == "TPB") CheckParty(s.BillToParty, kPartyRules, c);
  CheckRules(kFreightCollectRules, c);
  if (s.RS != 0) {
    CheckRules(kReturnServiceRules, c);
    // Always answering true makes the walk visit every package. The table has to run inside the
    // walk, since its row reads c.Package, which is null again afterwards.
    ForEachPackage(c, [](RuleContext &c) {
      CheckRules(kReturnValueRules, c);
      return true;
    });
    CheckUploadDateRule(c);
    CheckPickupDateRules(c);
  }
  CheckRules(kEnvelopeAndDestinationRules, c);
  // Until this call c.Slot is "no service" and no zone is known, so it must stay ahead of
  // CheckServices and kRemainingRules.
  WorkOutSlot(c);
  CheckRules(kShipToRules, c);
  if (s.RS != 0) CheckParty(s.ShipperParty, kShipFromRules, c);
  cross_border::CheckPackages(c);
  CheckRequiredReferences(c);
  CheckServices(c);
  CheckRules(kBillingRules, c);
  CheckRules(kRemainingRules, c);
  // A shipment with RS 0 must also have a TRUCK_NO, which kRemainingRules has just tested; returns
  // are exempt from both checks.
  if (s.RS == 0) CheckPRONumber(s, Errors);
  return Errors.Count() > before;
}
