// The further parcel rules (sold-to, shipper id, ship-to, ISC types, the
// commercial invoice, pieces, return services and their dates, declared
// values and C.O.D.), the ship-to postal check of the mailing lists, and the
// test for a vague goods description.
#include <array>

#include "config/holidays.h"
#include "config/postal_codes.h"
#include "config/shipping_terms.h"
#include "platform/dates.h"
#include "platform/utility.h"
#include "rating/service_selection.h"
#include "rules/rule_groups.h"
#include "rules/rule_lookups.h"
#include "rules/validation.h"
#include "shipments/shipment.h"
#include "shipments/shipment_rows.h"

namespace {

using C = const RuleContext &;

// Run when the sold-to party was not blank on arrival; a blank one is filled from the ship-to
// party and skips this table. The contact and phone rows apply to resellers alone.
const TRule kSoldToRules[] = {
    {PartyNameBlank, Numbered(5293), 12250},
    {PartyCityBlankInCAorUS, Numbered(5287), 12251},
    {PartyProvinceBlankInCAorUS, Numbered(5295), 12252},
    {PartyAddressBlank, Numbered(5286), 12253},
    {PartyCountryBlank, Numbered(5294), 12255},
    {PartyPostalInvalid, Numbered(5291), 12256},
    {[](C c) { return c.Set.Reseller && Blank(c.Party->Contact); }, Numbered(5021), -1},
    {[](C c) { return c.Set.Reseller && Blank(c.Party->Phone); }, Numbered(5022), -1},
};

const TRule kShipperAndShipToRules[] = {
    {[](C c) {
       // A multi-shipper setup always checks the id; otherwise a reseller's is checked unless
       // ValidateResellerReference is set.
       const bool checked = c.Set.MultiShipper || (c.Set.Reseller && !c.Set.ValidateResellerReference);
       const std::string &id = c.S.ShipperParty.ShipperId;
       // An empty id breaks the rule before any lookup is made.
       return checked && (id.empty() || !ShipperIdExists(id));
     },
     Numbered(5494, "Invalid Shipper ID.  Shipper cannot be found."), -1},
    {[](C c) { return Blank(c.S.ShipToParty.Name); }, Numbered(5451), 12260},
    {[](C c) { return Blank(c.S.ShipToParty.Country); }, Numbered(5452), 12261},
};

// Stands alone because its outcome decides whether CheckISCTypes looks up refused types at all.
// Without return services, a sold-to party in the own shipper country breaks it even when the
// goods go abroad.
const TRule kISCWithinCountry{[](C c) {
                                const TShipment &s = c.S;
                                return s.ShipperParty.Country == s.ShipToParty.Country ||
                                       (s.RS == 0 && s.SoldToParty.Country == c.Set.OwnShipperCountry);
                              },
                              Numbered(5219, "ISC identification is not required for shipments within the same country"),
                              -1};
constexpr MessageSource kISCRefused =
    Numbered(5220, "You cannot ship the following ISC types to the selected destination:");

// Canada and the United States are looked up by province, as in "CA-ON", and other countries by
// country alone, as in "FR".
std::string ISCDestinationKey(const TShipperInfo &ShipTo) {
  if (ShipTo.Country == "CA" || ShipTo.Country == "US") return ShipTo.Country + "-" + ShipTo.Province;
  return ShipTo.Country;
}

void CheckISCTypes(RuleContext &c) {
  const TShipment &s = c.S;
  if (s.isc_types.empty()) return;
  if (kISCWithinCountry.Breaks(c)) {
    ReportRule(kISCWithinCountry, c);
    return;
  }
  const std::vector<std::string> refused = RefusedISCTypes(ISCDestinationKey(s.ShipToParty), s.isc_types);
  if (refused.empty()) return;
  std::string list;
  for (const std::string &code : refused) list += "\r\n- " + ISCTypeName(code);
  // One error carries all refused types, each on a line of its own below the message.
  c.Errors.AddError(MessageText(kISCRefused, c.Set) + "\r\n" + list, 12261);
}

// Decides whether ValidateMore checks the invoice header and lines. Domestic shipments, envelopes
// and documents are left out first, then the consolidations.
bool InvoiceCaptured(C c) {
  const TShipment &s = c.S;
  if (Domestic(s) || s.pkg_type == 1 || s.documents || !c.Set.CaptureInvoice) return false;
  // With CseCcInvoiceCapture set, CSE and CC shipments are left out of these checks.
  if ((s.CSE || s.CC) && c.Set.CseCcInvoiceCapture) return false;
  if (s.US_DIRECT) return false;
  // A return shipment is checked when it has invoice lines; an outgoing one is checked even
  // without any, so its header fields are still required.
  return s.RS == 0 || !s.InvoiceLines.empty();
}

const TRule kInvoiceRules[] = {
    {[](C c) { return Blank(c.S.invoice_no); }, Numbered(5453), 12228},
    {[](C c) { return c.S.curr_type.empty(); }, Numbered(5454), 12229},
    {[](C c) { return !IsIncotermCode(c.S.terms_sale); }, Numbered(5455), 12230},
};

// CheckInvoiceLineRules leaves the whole invoice at the first broken row, so a shipment gets at
// most one of these messages.
const TRule kInvoiceLineRules[] = {
    {[](C c) { return c.Line->unit_value <= 0; }, Numbered(5256), -1},
    {[](C c) { return c.Line->GetDesc(1).empty(); }, Numbered(5249), -1},
    {[](C c) { return c.Line->num_units <= 0; }, Numbered(5252), -1},
    {[](C c) { return c.Line->ctry_org.empty(); }, Numbered(5248, "Country of Origin Must Be Entered"), -1},
    {[](C c) { return c.Line->part_num.empty(); }, Numbered(6088, "Part Number Must Be Entered"), -1},
};

const TRule kPiecesRules[] = {
    {[](C c) { return c.S.pkg_type != 0 && c.S.pkg_type != 7 && c.S.pkg_count > 1; },
     Numbered(5496, "Only shipments with a Package Type of Package can have multiple pieces."), 12231},
};

// Drops the time of day by cutting the fraction: 45000.75 becomes 45000. Without this a release
// date with a time would compare as later than its own day.
TDateTime Day(TDateTime d) { return static_cast<double>(static_cast<int64_t>(d)); }
TDateTime ReturnDate(C c) { return Day(c.S.rele_date); }
bool Pickup(C c) { return c.S.RS == 4 || c.S.RS == 5; }
bool PickupOnBusinessDay(C c) {
  const TShipperInfo &from = c.S.ShipperParty;
  // A business day is the next one after the day before it. For a Saturday the search starts from
  // Friday and gives a later day, so the two differ.
  return NextBusinessDay(from.Province, from.Country, ReturnDate(c) - 1) == ReturnDate(c);
}

// True while today lies before the fixed start day. If the date could not be encoded and start
// stayed 0, no present day would be earlier and the answer would be false.
bool ReturnsNotYetSupported(C) {
  TDateTime start = 0;
  platform::TryEncodeDate(2001, 2, 5, start);
  return platform::Today() < start;
}

// Run for return shipments alone. RSTemporaryLevel decides on the pickup kinds: level 0 refuses RS
// 4 and 5, level 1 refuses 5, level 2 refuses 4, and other levels refuse neither.
const TRule kReturnServiceRules[] = {
    {[](C c) { return ReturnsNotYetSupported(c) && !c.Set.RSTemporary; },
     Numbered(5574, "Return Services shipments are not supported."), -1, nullptr, 3},
    {[](C c) { return c.Set.RSTemporaryLevel == 0 && Pickup(c); },
     Numbered(5575, "QOR Tallowby shipments are not supported."), -1},
    {[](C c) { return c.Set.RSTemporaryLevel == 1 && c.S.RS == 5; },
     Numbered(5576, "QOR 3 Attempts shipments are not supported."), -1},
    {[](C c) { return c.Set.RSTemporaryLevel == 2 && c.S.RS == 4; },
     Numbered(5577, "QOR 1 Attempt shipments are not supported."), -1},
    {[](C c) { return c.S.RS == 2 && c.S.ShipToParty.EmailAsn.empty(); },
     Numbered(5553, "Electronic Return Label shipment requires a valid E-mail address."), -1},
    {[](C c) { return c.S.ShipperParty.Contact.empty() || c.S.ShipperParty.Phone.empty(); },
     Numbered(7079, "For QOR Tallowby, the PICKUP FROM contact name and phone number are required."), -1},
};

// Today itself is accepted here, unlike for a pickup, which has to be tomorrow or later.
const TRule kUploadDateRules[] = {
    {[](C c) { return c.S.RS >= 1 && c.S.RS <= 3 && platform::Today() > ReturnDate(c); },
     Numbered(5578, "Future uploading date cannot be a past date."), 12233},
};

// The later rows repeat the earlier conditions so that one date gives one message: a past Sunday
// is reported as past, not as a weekend too.
const TRule kPickupDateRules[] = {
    {[](C c) { return Pickup(c) && platform::Today() >= ReturnDate(c); },
     Numbered(5579, "Future pickup date cannot be older than tomorrow."), -1},
    {[](C c) { return Pickup(c) && ReturnDate(c) > platform::Today() && !PickupOnBusinessDay(c); },
     Numbered(5580, "Future pickup date cannot be on a weekend or holiday."), -1},
    {[](C c) {
       // With today at 45000, day 45030 still passes and 45031 is refused, provided that it is a
       // business day; otherwise the row above has reported it.
       return Pickup(c) && ReturnDate(c) > platform::Today() && PickupOnBusinessDay(c) &&
              ReturnDate(c) > platform::Today() + 30;
     },
     Numbered(5581, "Future pickup date cannot be more than 30 calendar days in advance."), -1},
};

constexpr double kPalletDeclaredLimit = 100000;
constexpr double kRetailEnvelopeLimit = 200;
constexpr double kCODLimit = 50000;
// Indexed by the return service: 0 and 5 allow 50000, 1 to 4 allow 999.
constexpr std::array<double, 6> kDeclaredValueLimits = {50000, 999, 999, 999, 999, 50000};

// Used twice: as a rule, and to keep the general limit quiet. A retail envelope declared at 60000
// gets the envelope message and not the general one as well; exactly 200 passes.
bool RetailEnvelopeOverLimit(C c) {
  return c.S.pkg_type != 7 && c.Set.QORRetail && (c.S.pkg_type == 1 || c.S.documents) &&
         c.Package->DECL_VAL > kRetailEnvelopeLimit;
}

// Every package, without stopping.
const TRule kPackageValueRules[] = {
    {[](C c) { return c.S.pkg_type == 7 && c.Package->DECL_VAL > kPalletDeclaredLimit; },
     Pair("Declared Value per Pallet cannot exceed %m.", "Declared Value per Pallet cannot exceed %m."), 12232,
     [](C) { return std::vector<MessageArg>{MsgNumber(kPalletDeclaredLimit)}; }},
    {RetailEnvelopeOverLimit, Fixed("Declared Value for Envelopes or Documents Only cannot exceed $200.00."), 12232},
    {[](C c) {
       return c.S.pkg_type != 7 && !RetailEnvelopeOverLimit(c) && c.Package->DECL_VAL > DeclaredValueLimit(c.S.RS);
     },
     Numbered(5239), 12232, [](C c) { return std::vector<MessageArg>{MsgNumber(DeclaredValueLimit(c.S.RS))}; }},
    {[](C c) { return c.Package->COD_AMT > kCODLimit; }, Numbered(5233), -1},
};

bool AnyPackageCOD(const TShipment &s) {
  for (int i = 0; i < PackagesInRange(s); ++i) {
    const TPackage *p = PackageAt(s, i);
    if (p && p->COD_AMT > 0) return true;
  }
  return false;
}

const TRule kShipmentValueRules[] = {
    {[](C c) { return c.S.RS != 0 && AnyPackageCOD(c.S); }, Fixed("Return Services cannot be combined with C.O.D."),
     -1},
    {[](C c) {
       const TShipment &s = c.S;
       // The first slot may be empty, so each use tests it; x_cod_amt counts even then.
       const TPackage *first = PackageAt(s, 0);
       if (s.pkg_type != 1 || s.trans_type == 2) return false;
       const bool domesticCanada = Domestic(s) && s.ShipToParty.Country == "CA";
       // A declared value on an envelope is tolerated in retail mode and within Canada. A C.O.D.
       // amount has no such exception.
       const bool declared = first && first->DECL_VAL > 0 && !c.Set.QORRetail && !domesticCanada;
       return declared || (first && first->COD_AMT > 0) || s.x_cod_amt > 0;
     },
     Numbered(5210), -1},
};

void CheckValuesAndCOD(RuleContext &c) {
  ForEachPackage(c, [](RuleContext &c) {
    CheckRules(kPackageValueRules, c);
    return true;
  });
  CheckRules(kShipmentValueRules, c);
}

// A description that means nothing to customs.
bool MeansNothing(const std::string &D, bool AllowEmpty) {
  // Decided first because the next test reads D[0] and needs at least one character.
  if (D.empty()) return !AllowEmpty;
  if (D.find_first_not_of(D[0]) == std::string::npos) return true;  // one character, or one repeated
  static constexpr std::array<const char *, 5> kVague = {"SAMPLE", "PART", "PERSONAL GOOD", "CLOTHE",
                                                         "WEARING APPAREL"};
  // The whole text has to match, with or without a final S: "SAMPLES" is vague, "SAMPLE BOOKS" is
  // not.
  for (const char *word : kVague)
    if (D == word || D == std::string(word) + "S") return true;
  return false;
}

}  // namespace

void CheckInvoiceLineRules(RuleContext &c) {
  for (const auto &line : c.S.InvoiceLines) {
    if (!line) continue;
    c.Line = line.get();
    // The break leaves the loop over the lines, not just this line, so later lines go unchecked
    // after the first error.
    if (CheckUntilBroken(kInvoiceLineRules, c)) break;
  }
  // Cleared so that no later rule finds a line after the loop.
  c.Line = nullptr;
}

void CheckUploadDateRule(RuleContext &c) { CheckRules(kUploadDateRules, c); }
void CheckPickupDateRules(RuleContext &c) { CheckRules(kPickupDateRules, c); }

// A return service outside the table, negative or above 5, gets the limit of entry 0, so the index
// cannot leave the array.
double DeclaredValueLimit(int ReturnService) {
  return ReturnService >= 0 && ReturnService < static_cast<int>(kDeclaredValueLimits.size())
             ? kDeclaredValueLimits[ReturnService]
             : kDeclaredValueLimits[0];
}

// Country and fax are not among the fields tested, so a party that holds nothing but a country
// still counts as blank and is replaced.
bool SoldToIsBlank(const TShipperInfo &p) {
  for (const std::string *field :
       {&p.Name, &p.City, &p.Province, &p.Account, &p.Phone, &p.Address[0], &p.Address[1], &p.Address[2],
        &p.PostalCode, &p.Contact})
    if (!Blank(*field)) return false;
  return true;
}

// Returns true when it replaced the party. The change is made in the caller's shipment and stays
// there after the validation.
bool CopyBlankSoldTo(TShipment &Shipment) {
  TShipperInfo &to = Shipment.SoldToParty;
  if (!SoldToIsBlank(to)) return false;
  // Everything of the ship-to but its fax, which a blank sold-to keeps.
  const std::string fax = to.Fax;
  CopyParty(Shipment.ShipToParty, to);
  to.Fax = fax;
  return true;
}

// The result compares error counts, so errors already in the list on entry do not make it true. No
// group of rules stops the ones after it.
bool ValidateMore(TShipment &Shipment, ValidationErrors &Errors) {
  const size_t before = Errors.Count();
  const RuleSettings settings = CurrentRuleSettings();
  RuleContext c(Shipment, settings, Errors);
  // A copied sold-to party skips its own table, which would report the ship-to party's gaps a
  // second time.
  if (!CopyBlankSoldTo(Shipment)) CheckParty(Shipment.SoldToParty, kSoldToRules, c);
  CheckRules(kShipperAndShipToRules, c);
  CheckISCTypes(c);
  // The invoice lines are looked at even when a header rule has broken.
  if (InvoiceCaptured(c)) {
    CheckRules(kInvoiceRules, c);
    CheckInvoiceLineRules(c);
  }
  CheckRules(kPiecesRules, c);
  if (Shipment.RS != 0) {
    CheckRules(kReturnServiceRules, c);
    CheckUploadDateRule(c);
    CheckPickupDateRules(c);
  }
  CheckValuesAndCOD(c);
  return Errors.Count() > before;
}

// Returns true when the code was not found. Countries other than Canada and the United States pass
// without a lookup because found starts true.
bool ValidateShipToPostal(TShipment &Shipment, ValidationErrors &Errors) {
  const RuleSettings settings = CurrentRuleSettings();
  const TShipperInfo &to = Shipment.ShipToParty;
  bool found = true;
  if (to.Country == "CA") {
    shipments::OpenTable postal(settings.RatingDir + "\\postal.dbf", "postal_to");
    found = SeekPostal(postal.get(), to.PostalCode);
  } else if (to.Country == "US") {
    shipments::OpenTable zip(settings.RatingDir + "\\uszip.dbf", "zip_code");
    // Six characters or more are cut to the first five, so "12345-6789" is sought as "12345"; a
    // shorter code is sought as it stands.
    const std::string key = to.PostalCode.size() < 6 ? to.PostalCode : to.PostalCode.substr(0, 5);
    // Any result but r4success counts as not found, a seek that stops at a neighbouring key
    // included.
    found = d4seek(zip.get(), key) == r4success;
  }
  if (!found) Errors.AddMessage(MessageText(Numbered(5214), settings));
  return !found;
}

bool IsVagueDescription(const TShipment &Shipment, std::string_view Country, std::string_view Description,
                        bool AllowEmpty, const RuleSettings &Settings) {
  // Courier code 0 and the other couriers have separate capture settings. Where the invoice is not
  // captured, no description is called vague.
  const bool captured = Shipment.CARRIER == 0 ? Settings.CaptureInvoice : Settings.CaptureNACBInvoice;
  if (Shipment.RS != 0 || Country == Settings.OwnShipperCountry || Shipment.US_DIRECT || !captured) return false;
  // Trimmed and put in capitals first because the word list is in capitals: " samples " is tested
  // as "SAMPLES".
  return MeansNothing(util::UpperAscii(util::Trim(Description)), AllowEmpty);
}

// Reads the current settings on each call; a caller that already holds them can pass them to the
// overload above.
bool IsVagueDescription(const TShipment &Shipment, std::string_view Country, std::string_view Description,
                        bool AllowEmpty) {
  return IsVagueDescription(Shipment, Country, Description, AllowEmpty, CurrentRuleSettings());
}
