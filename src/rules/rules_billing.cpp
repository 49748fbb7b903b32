// Billing option and payers, the billing of return services, Saturday
// delivery, C.O.D., the entry and clearance options, the chosen service,
// consolidated clearance and Tradequill.
#include <array>

#include "config/postal_codes.h"
#include "config/shipping_terms.h"
#include "platform/utility.h"
#include "rules/rule_groups.h"
#include "rules/rule_lookups.h"
#include "shipments/consolidation.h"
#include "shipments/shipment.h"

namespace {

using C = const RuleContext &;

// Compares the whole text exactly, so a blank or lower-case option equals none of the codes the
// tables ask for.
bool Bill(C c, const char *Option) { return c.S.bill_opt == Option; }
// Measures the trimmed text, so padding does not count. A blank account has length 0 and is
// therefore invalid; a row that tolerates a blank account has to exclude it before calling this.
bool AccountLengthInvalid(const std::string &Account) {
  const size_t n = util::Trim(Account).size();
  return n != 6 && n != 10;
}
// A third-party account that is the shipper's or the consignee's own.
bool PayerIsShipperOrConsignee(C c, const std::string &Account) {
  // Without this exit a blank payer account would equal a blank shipper or consignee account and
  // be reported as the same party.
  if (Blank(Account)) return false;
  const std::string a = util::Trim(Account);
  return a == c.S.ShipperParty.Account || a == c.S.ShipToParty.Account;
}
// RLX 1 and 2 are also the values that send CheckBillingRules into CheckConsolidatedClearance, so
// a new value has to be added in both places.
bool Consolidated(C c) { return c.S.RLX == 1 || c.S.RLX == 2; }

// Row order matters because SkipsNext counts rows. An empty bill_opt breaks the first row and
// skips the two option rows after it, so the walk goes on at the BILL_FRT row. That row in turn
// skips the account-length and third-party-country rows when BILL_FRT is 0. A row inserted inside
// either span needs the count adjusted.
const TRule kBillingRules[] = {
    {[](C c) { return c.S.bill_opt.empty(); }, Numbered(5213), 12212, nullptr, 2},
    {[](C c) {
       // Domestic shipments accept PRE, TPB and COL, but slot 6 accepts PRE alone: TPB in slot 6
       // breaks the row although the option is known.
       const bool known = Bill(c, "PRE") || Bill(c, "TPB") || Bill(c, "COL");
       return Domestic(c.S) && ((c.Slot == 6 && !Bill(c, "PRE")) || !known);
     },
     Numbered(5213), 12212},
    {[](C c) {
       // Beyond the domestic lanes only COL, SDT and DDP are checked against the destination's
       // terms; PRE and TPB pass this row for every country. The Args function supplies the term's
       // text for the placeholder in message 5204.
       return !Domestic(c.S) && (Bill(c, "COL") || Bill(c, "SDT") || Bill(c, "DDP")) &&
              !CountryAllowsTerm(ShipTo(c), c.S.bill_opt);
     },
     Numbered(5204), 12215, [](C c) { return std::vector<MessageArg>{MsgText(FreightTermText(c.S.bill_opt, "US", false))}; }},
    {[](C c) { return c.S.BILL_FRT == 0; }, Numbered(5468, "Freight Payer option is invalid."), -1, nullptr, 2},
    {[](C c) {
       // Collect may leave the account blank, but a collect account that is filled in must still
       // have 6 or 10 characters. With any other option a blank account has length 0 and breaks
       // the row.
       const TShipperInfo &bt = c.S.BillToParty;
       return !(Bill(c, "COL") && Blank(bt.Account)) && AccountLengthInvalid(bt.Account);
     },
     Numbered(5459), -1},
    {[](C c) { return c.S.BILL_FRT == 3 && !CountryAllowsThirdParty(c.S.BillToParty.Country); }, Numbered(5461),
     -1},
};

// CheckParty puts the bill-to party in c.Party for the shared Party rows. City and province are
// demanded in CA and US only, while name, address, country and postal code are checked for every
// country. The last row reads c.S directly and applies only when BILL_FRT is 3 and RS is 0.
const TRule kFreightPayerAddressRules[] = {
    {PartyNameBlank, Numbered(5471, "Freight Payer's Company Name cannot be blank."), -1},
    {PartyCityBlankInCAorUS, Numbered(5472, "Freight Payer's City cannot be blank."), -1},
    {PartyProvinceBlankInCAorUS, Numbered(5473, "Freight Payer's Province cannot be blank."), -1},
    {PartyAddressBlank, Numbered(5474, "Freight Payer's Address Line 1 cannot be blank."), -1},
    {PartyCountryBlank, Numbered(5475, "Freight Payer's Country cannot be blank."), -1},
    {PartyPostalInvalid, Numbered(5476, "Freight Payer's Postal/ZIP Code is invalid."), -1},
    {[](C c) { return c.S.RS == 0 && c.S.BILL_FRT == 3 && PayerIsShipperOrConsignee(c, c.S.BillToParty.Account); },
     Fixed("Third Party Freight Payer cannot be the same as Shipper or Consignee"), -1},
};

// Each of these four messages serves two of the return and duties tables, which keeps number and
// text the same in both. The BILL_FRT row of kBillingRules spells out 5468 itself, so a change of
// that wording has to be made there too.
constexpr MessageSource kInvalidBilling = Numbered(5213, "Invalid Billing Option Selected");
constexpr MessageSource kInvalidFreightPayer = Numbered(5468, "Freight Payer option is invalid.");
constexpr MessageSource kInvalidDutiesPayer = Numbered(5469, "Duties & Taxes Payer option is invalid.");
constexpr MessageSource kInvalidThirdPartyCountry = Numbered(6029, "Invalid country selected in Third Party billing option.");

// An option other than PRE or TPB breaks only the first row, since the other two each require one
// of those options. A PRE return is refused when it starts in CA or US but not in HomeCountry; a
// TPB return needs a payer in the shipper's own country.
const TRule kDomesticReturnBilling[] = {
    {[](C c) { return !Bill(c, "PRE") && !Bill(c, "TPB"); },
     Numbered(5488, "Return Services shipments billing options must be Prepaid or Third Party Billed."), -1},
    {[](C c) { return Bill(c, "PRE") && ShipFrom(c) != c.HomeCountry && IsCAorUS(ShipFrom(c)); }, kInvalidBilling,
     12212},
    {[](C c) { return Bill(c, "TPB") && ShipFrom(c) != c.S.BillToParty.Country; }, kInvalidThirdPartyCountry, -1},
};
// Within a customs union PRE passes, and COL passes only when the bill-to country is the ship-to
// country. Whatever the option, BILL_FRT must be 3 and the payer must belong to the shipper's
// union.
const TRule kUnionReturnBilling[] = {
    {[](C c) { return !Bill(c, "PRE") && !(Bill(c, "COL") && c.S.BillToParty.Country == ShipTo(c)); },
     kInvalidBilling, 12212},
    {[](C c) { return c.S.BILL_FRT != 3; }, kInvalidFreightPayer, -1},
    {[](C c) { return !SameCustomsConfederation(ShipFrom(c), c.S.BillToParty.Country); }, kInvalidThirdPartyCountry,
     -1},
};
// For returns that are neither domestic nor within one union, the duties payer is examined further
// by kDutiesPayerRules, which CheckBillingRules runs for these shipments.
const TRule kOtherReturnBilling[] = {
    {[](C c) { return c.S.BILL_DT == 2; }, kInvalidDutiesPayer, -1},
};
// Runs after whichever of the three lane tables was chosen, so BILL_FRT 2 is refused for returns
// on every lane.
const TRule kEveryReturnBilling[] = {
    {[](C c) { return c.S.BILL_FRT == 2; }, kInvalidFreightPayer, -1},
};

// The BILL_DT row skips the two rows after it when no duties payer is chosen, because both depend
// on that choice. The DDP row compares the two accounts as they stand, so two empty accounts count
// as equal.
const TRule kDutiesPayerRules[] = {
    {[](C c) {
       return Bill(c, "DDP") &&
              (c.S.BILL_FRT == 2 || c.S.BILL_DT == 1 || c.S.BillToParty.Account == c.S.DutyPayerParty.Account);
     },
     Numbered(5470, "Invalid Freight and Duties & Taxes Payer combination"), -1},
    {[](C c) { return c.S.BILL_DT == 0; }, kInvalidDutiesPayer, -1, nullptr, 2},
    {[](C c) {
       // The account length matters for BILL_DT 2 and 3, with two exceptions: collect with a blank
       // account, and BILL_DT 2 under PRE. With PRE and the account "123", BILL_DT 2 passes, while
       // BILL_DT 3 breaks because 3 is neither 6 nor 10.
       const std::string &account = c.S.DutyPayerParty.Account;
       return (c.S.BILL_DT == 2 || c.S.BILL_DT == 3) && !(Bill(c, "COL") && Blank(account)) &&
              (c.S.BILL_DT == 3 || !Bill(c, "PRE")) && AccountLengthInvalid(account);
     },
     Numbered(5460), -1},
    {[](C c) { return c.S.BILL_DT == 3 && !CountryAllowsThirdParty(c.S.DutyPayerParty.Country); }, Numbered(5462),
     -1},
};

// The duties counterpart of kFreightPayerAddressRules, run on DutyPayerParty. It is walked
// separately, so the skip in kDutiesPayerRules does not reach it and the address is checked even
// when BILL_DT is 0.
const TRule kDutiesPayerAddressRules[] = {
    {PartyNameBlank, Numbered(5477, "Duties & Taxes Payer's Company Name cannot be blank."), -1},
    {PartyCityBlankInCAorUS, Numbered(5478, "Duties & Taxes Payer's City cannot be blank."), -1},
    {PartyProvinceBlankInCAorUS, Numbered(5479, "Duties & Taxes Payer's Province cannot be blank."), -1},
    {PartyAddressBlank, Numbered(5480, "Duties & Taxes Payer's Address Line 1 cannot be blank."), -1},
    {PartyCountryBlank, Numbered(5481, "Duties & Taxes Payer's Country cannot be blank."), -1},
    {PartyPostalInvalid, Numbered(5482, "Duties & Taxes Payer's Postal/ZIP Code is invalid."), -1},
    {[](C c) {
       return c.S.RS == 0 && c.S.BILL_DT == 3 && PayerIsShipperOrConsignee(c, c.S.DutyPayerParty.Account);
     },
     Fixed("Third Party Duties & Taxes Payer cannot be the same as Shipper or Consignee"), -1},
};

// A C.O.D. from Canada to the United States without a return service.
bool CanadaUSCOD(C c) { return c.S.HasCOD && c.S.RS == 0 && ShipFrom(c) == "CA" && ShipTo(c) == "US"; }
// The rows are independent and none skips another, so one C.O.D. shipment can collect several
// messages. CanadaUSCOD narrows its rows to CA to US without a return service; the rows that test
// HasCOD alone apply to every lane. A ship-to with country US and province PR is refused
// separately, because the country test lets it through.
const TRule kOptionRules[] = {
    {[](C c) { return c.S.sat_delv && !c.S.ServiceOffered; }, Numbered(5227), 12216},
    {[](C c) { return c.S.sat_delv && ShipFrom(c) == "CA" && ShipTo(c) == "US" && c.Slot == 2; },
     Fixed("Saturday Delivery not available for U.S. Express Saver shipments"), -1},
    {[](C c) { return c.S.ShipToParty.Tradequill && !c.S.ServiceOffered; },
     Numbered(5245, "Tradequill not valid for Selected Service!"), -1},
    {[](C c) { return c.S.HasCOD && !IsCAorUS(ShipTo(c)); }, Numbered(5206), 12217},
    {[](C c) { return CanadaUSCOD(c) && c.Slot == 6; }, Fixed("Invalid service level for US Tagless C.O.D. shipment"),
     -1},
    {[](C c) { return CanadaUSCOD(c) && c.S.CSE; },
     Fixed("C.O.D. services are not available with \"Combined Shipment Entry\"."), -1},
    {[](C c) { return CanadaUSCOD(c) && c.S.CC; },
     Fixed("C.O.D. services are not available with \"Consolidated Clearance\"."), -1},
    {[](C c) { return CanadaUSCOD(c) && c.S.US_DIRECT; }, Fixed("C.O.D. services are not available with \"US Direct\"."),
     -1},
    {[](C c) { return CanadaUSCOD(c) && c.S.ShipToParty.Tradequill; },
     Fixed("C.O.D. services are not available with \"Tradequill\"."), -1},
    {[](C c) { return CanadaUSCOD(c) && c.S.ShipToParty.Province == "PR"; }, Numbered(5206), 12217},
    {[](C c) { return c.S.HasCOD && c.S.pkg_type == 7; },
     Fixed("C.O.D. services are not available for Express Freight shipments."), -1},
    {[](C c) { return c.S.x_cod_amt != 0 && ShipTo(c) != "CA"; }, Numbered(5211), 12218},
};

// CSE and CC require SDT while US_DIRECT requires PRE, so combining US_DIRECT with either of them
// breaks at least one billing row whatever bill_opt holds. The slot limit for US_DIRECT applies
// only while StandardUSDirect is set; its destination, billing and reference1 rows do not depend
// on that setting.
const TRule kEntryAndClearanceRules[] = {
    {[](C c) { return c.S.CSE && c.S.CC; },
     Fixed("You cannot select both \"Combined Shipment Entry\" and \"Consolidated Clearance\" at the same time."), -1},
    {[](C c) { return c.S.CSE && ShipTo(c) != "US"; }, Fixed("Combined Shipment Entry is only available to the U.S."),
     -1},
    {[](C c) { return c.S.CSE && c.Slot != 5; }, Fixed("Combined Shipment Entry is only available for Standard service."),
     -1},
    {[](C c) { return c.S.CC && ShipTo(c) == "CA"; },
     Fixed("Consolidated Clearance is not available for Canadian shipments."), -1},
    {[](C c) { return c.S.CC && c.Slot != 1 && c.Slot != 2; },
     Fixed("Consolidated Clearance is available for Express services ONLY."), -1},
    {[](C c) { return (c.S.CSE || c.S.CC) && !Bill(c, "SDT"); },
     Numbered(5492, "\"Combined Shipment Entry\" and \"Consolidated Clearance\" must use the Free Domicile billing "
                    "option."),
     -1},
    {[](C c) { return c.S.US_DIRECT && c.Slot != 5 && c.Set.StandardUSDirect; },
     Fixed("\"US Direct\" is only available for Standard service."), -1},
    {[](C c) { return c.S.US_DIRECT && ShipTo(c) != "US"; }, Fixed("\"US Direct\" is only available to the U.S."), -1},
    {[](C c) { return c.S.US_DIRECT && !Bill(c, "PRE"); },
     Numbered(5493, "\"US Direct\" must use the Prepaid billing option."), -1},
    {[](C c) { return c.S.US_DIRECT && Blank(c.S.reference1); },
     Fixed("Trailer # is required for \"US Direct\" shipments."), -1},
};

// The postal code is tested against the shipper's own country, and only when RS is not 0.
const TRule kServiceChosenRules[] = {
    {[](C c) { return c.Slot == kNoServiceSlot; }, Numbered(5483, "Please Select a Service Level"), 12271},
    {[](C c) { return c.S.RS != 0 && !IsValidPostalCode(ShipFrom(c), c.S.ShipperParty.PostalCode); },
     Numbered(5550, "\"Pickup From\" Postal Code is not valid."), -1},
};

// First line of the message; CheckConsolidationChild adds the name of the differing item on a
// second line.
constexpr const char *kLeadMismatch =
    "This Corvella Child Shipment does not match the Consolidation parameters of the rest of the Consolidation.";
// Indexed by the mismatch code from CheckConsolidationLead, so the order must follow those codes:
// 5 gives "Service Level" and 14 "Customs Broker". Entry 0 is a filler, which makes the array 15
// long.
constexpr std::array<const char *, 15> kMismatchNames = {
    "",        "Shipper ID",    "Shipper address", "Sold To ID", "Sold To address",
    "Service Level", "Billing Option", "Terms of sale", "Currency type", "RLX Code",
    "Port Code",     "UofM",           "Shipment ID",   "RLXN",         "Customs Broker"};

bool CODInConsolidation(C c) {
  if (c.S.x_cod_amt > 0) return true;
  if (ShipFrom(c) == "CA" || ShipTo(c) == "US") return false;
  bool any = false;
  // The walk ends at the first package with an amount above zero, and an entry that comes back
  // null counts as having none.
  for (int i = 0; i < PackagesInRange(c.S) && !any; ++i) {
    const TPackage *p = PackageAt(c.S, i);
    any = p && p->COD_AMT > 0;
  }
  return any;
}

// Needs c.PortCountry, which CheckConsolidatedClearance fills just before the walk. The first
// three rows depend on RLX; the rest apply to both values.
const TRule kCorvellaRules[] = {
    {[](C c) {
       return c.S.RLX == 1 && c.PortCountry == "US" && c.S.SoldToParty.Country == "CA" &&
              Blank(c.S.SoldToParty.TaxId);
     },
     Fixed("For Corvella to the United States, a valid NRI account number is required"), -1},
    {[](C c) {
       // With RLX 1 a Canadian Sold To entering through a US port is the one pair of differing
       // countries allowed; the row above asks it for a tax id instead. Port US with Sold To MX
       // breaks here, while port US with Sold To CA passes here.
       const bool nonResident = c.PortCountry == "US" && c.S.SoldToParty.Country == "CA";
       return c.S.RLX == 1 && !nonResident && c.S.SoldToParty.Country != c.PortCountry;
     },
     Fixed("For Corvella, the Sold To country must match the Port of Entry country."), -1},
    {[](C c) { return c.S.RLX == 2 && !SameCustomsConfederation(c.S.SoldToParty.Country, c.PortCountry); },
     Fixed("For Corvella, the Sold To country must be in the same Customs Federation as the Port of Entry country."),
     -1},
    {[](C c) { return Blank(c.S.SoldToParty.Account); },
     Numbered(5491, "For Corvella, all Billing Options require an importer account number."), -1},
    {EnvelopeOrDocuments, Fixed("For Corvella, no Envelopes or Document Only shipments are allowed."), -1},
    {[](C c) { return c.S.pkg_type == 7; }, Fixed("For Corvella, no Express Freight shipments are allowed."), -1},
    {[](C c) { return c.Slot == 0; }, Fixed("Dawnlet or Zenithra is not allowed for Corvella."), -1},
    {[](C c) { return c.S.sat_delv; }, Fixed("Saturday Delivery is not allowed for Corvella."), -1},
    {CODInConsolidation, Fixed("COD of any kind is not allowed for Corvella."), -1},
    {[](C c) { return c.S.CSE; }, Fixed("Corvella cannot be combined with \"Combined Shipment Entry\"."), -1},
    {[](C c) { return c.S.CC; }, Fixed("Corvella cannot be combined with \"Consolidated Clearance\"."), -1},
    {[](C c) { return c.S.US_DIRECT; }, Fixed("Corvella cannot be combined with \"US Direct\"."), -1},
    {[](C c) { return c.S.RS != 0; }, Fixed("Corvella cannot be used with Return Services."), -1},
};

// Walked only when the ship-to party has Tradequill set. An empty currency from the lookup is what
// marks a country as not served.
const TRule kTradequillRules[] = {
    {[](C c) { return GetCountryCurrency(ShipTo(c), true).empty(); },
     Fixed("Tradequill is not available on shipments to the select country."), -1},
    {EnvelopeOrDocuments, Fixed("For Tradequill, no Envelopes or 'Documents Only' shipments are allowed."), -1},
    {[](C c) { return c.S.pkg_type == 7; }, Fixed("Tradequill is not allowed for Express Freight shipments."), -1},
    {Consolidated, Fixed("Tradequill cannot be combined with Corvella."), -1},
    {[](C c) { return c.S.IDG; }, Fixed("Tradequill cannot be combined with Dangerous Goods processing."), -1},
    {[](C c) { return c.S.AnyPackageHasDryIce(); }, Fixed("Tradequill cannot be combined with Dry Ice shipments."),
     -1},
};

// Exactly one lane table runs, followed by the common one. The domestic test comes first, so
// SameUnion matters only for shipments that cross a border.
void CheckReturnBilling(RuleContext &c, bool SameUnion) {
  if (Domestic(c.S))
    CheckRules(kDomesticReturnBilling, c);
  else if (SameUnion)
    CheckRules(kUnionReturnBilling, c);
  else
    CheckRules(kOtherReturnBilling, c);
  CheckRules(kEveryReturnBilling, c);
}

// A child joining a consolidation must match its lead; a child opening one
// ("*") or matching it must still have the port of entry it was given.
void CheckConsolidationChild(RuleContext &c) {
  TShipment &s = c.S;
  // Filled by CheckConsolidationLead when it answers false, and read only on that path.
  int mismatch = kConsolMatch;
  // The "*" test comes first so that a child opening a consolidation is never compared with a
  // lead. The port check hangs on the else, so a child gets at most one of the two errors.
  if (s.track_no != "*" && !CheckConsolidationLead(s, s.track_no, mismatch)) {
    // The range test keeps a code outside 1 to 14 from reading past the names; such a code gives
    // an empty name and the message still goes out.
    const char *name = mismatch > 0 && mismatch < static_cast<int>(kMismatchNames.size()) ? kMismatchNames[mismatch] : "";
    c.Errors.AddError(std::string(kLeadMismatch) + "\r\n" + name + " does not match.", -1);
  } else if (ShipToPortOfEntry(s) != s.PORT_CODE) {
    c.Errors.AddError(
        "This Corvella Port of Entry information is no longer valid, please redo the consolidation of this shipment "
        "to correct.",
        -1);
  }
}

void CheckConsolidatedClearance(RuleContext &c) {
  TShipment &s = c.S;
  // Comes before the checks because the rows of kCorvellaRules read the Sold To country, tax id
  // and account.
  if (c.Set.LookupSoldTo) LoadImporterOfRecord(s);
  CheckConsolidationChild(c);
  // PortCountry starts out empty in the context, so the country comparisons in the table would be
  // made against nothing without this step.
  c.PortCountry = PortCountry(s.PORT_CODE);
  CheckRules(kCorvellaRules, c);
}

}  // namespace

// Nothing stops at the first error: each table that applies is walked, and its messages gather in
// c.Errors. The caller must have set c.Slot and, for returns, c.HomeCountry beforehand, because
// the rows read both.
void CheckBillingRules(RuleContext &c) {
  TShipment &s = c.S;
  CheckRules(kBillingRules, c);
  CheckParty(s.BillToParty, kFreightPayerAddressRules, c);
  // Stays false for a domestic shipment, even when its country belongs to a union.
  const bool sameUnion = !Domestic(s) && SameCustomsConfederation(s.ShipperParty.Country, s.ShipToParty.Country);
  if (s.RS != 0) CheckReturnBilling(c, sameUnion);
  // Duties can fall due only across a border, and a return within one union is left out as well. A
  // union shipment with RS 0 is still checked, and so is a return between different unions.
  if (!Domestic(s) && (s.RS == 0 || !sameUnion)) {
    CheckRules(kDutiesPayerRules, c);
    CheckParty(s.DutyPayerParty, kDutiesPayerAddressRules, c);
  }
  CheckRules(kOptionRules, c);
  // Under any other mode, or without MultiShipper, these combinations are not examined here at
  // all.
  if (c.Set.Mode == 1 && c.Set.MultiShipper) CheckRules(kEntryAndClearanceRules, c);
  CheckRules(kServiceChosenRules, c);
  if (s.RLX == 1 || s.RLX == 2) CheckConsolidatedClearance(c);
  if (s.ShipToParty.Tradequill) CheckRules(kTradequillRules, c);
}
