/*
 * Runs tables of rules against a RuleContext and supplies the small predicates those tables are
 * built from. A rule whose Breaks answers true is handed to ReportRule, which adds its message and
 * code to the context's errors. CheckRules goes on after a broken rule, CheckUntilBroken stops at
 * the first.
 */
#include "rules/rule_table.h"

#include <algorithm>

#include "config/postal_codes.h"
#include "config/shipper_info.h"
#include "platform/utility.h"
#include "rules/rule_lookups.h"
#include "shipments/shipment.h"

bool RuleContext::DeliveryConfirmationAllowed() const {
  // Looked up once and kept for the context's life, so a ship-to country changed after the first
  // call is not noticed.
  if (!deliveryConfirmation_) deliveryConfirmation_ = CountryAllowsDeliveryConfirmation(S.ShipToParty.Country);
  return *deliveryConfirmation_;
}

void ReportRule(const TRule &Rule, RuleContext &c) {
  const std::vector<MessageArg> args = Rule.Args ? Rule.Args(c) : std::vector<MessageArg>{};
  c.Errors.AddError(MessageText(Rule.Message, c.Set, args), Rule.Code);
}

bool CheckRules(std::span<const TRule> Rules, RuleContext &c) {
  bool broke = false;
  for (size_t i = 0; i < Rules.size(); ++i) {
    if (!Rules[i].Breaks(c)) continue;
    ReportRule(Rules[i], c);
    broke = true;
    // Only a broken rule skips: if rule 2 breaks with SkipsNext 1, i becomes 3 and the loop's step
    // makes it 4, so rule 3 is not checked.
    i += Rules[i].SkipsNext;
  }
  return broke;
}

bool CheckUntilBroken(std::span<const TRule> Rules, RuleContext &c) {
  for (const TRule &rule : Rules) {
    if (!rule.Breaks(c)) continue;
    ReportRule(rule, c);
    return true;
  }
  return false;
}

bool Blank(const std::string &Text) { return util::Trim(Text).empty(); }

bool IsCAorUS(const std::string &Country) {
  const std::string c = util::Trim(Country);
  return c == "CA" || c == "US";
}

int PackagesInRange(const TShipment &S) {
  // A negative count is raised to 0 before the cast, which would otherwise make it huge. A count
  // of 5 with 3 packages gives 3.
  return static_cast<int>(std::min<size_t>(S.Packages.size(), static_cast<size_t>(std::max(S.pkg_count, 0))));
}

const TPackage *PackageAt(const TShipment &S, int Index) {
  return Index >= 0 && static_cast<size_t>(Index) < S.Packages.size() ? S.Packages[Index].get() : nullptr;
}

bool Domestic(const TShipment &S) { return S.ShipperParty.Country == S.ShipToParty.Country; }
const std::string &ShipTo(const RuleContext &c) { return c.S.ShipToParty.Country; }
const std::string &ShipFrom(const RuleContext &c) { return c.S.ShipperParty.Country; }
bool EnvelopeOrDocuments(const RuleContext &c) { return c.S.pkg_type == 1 || c.S.documents; }

// The Party predicates dereference c.Party, so they may run only while CheckParty has it set.
bool PartyNameBlank(const RuleContext &c) { return Blank(c.Party->Name); }
bool PartyAddressBlank(const RuleContext &c) { return Blank(c.Party->Address[0]); }
bool PartyPostalBlank(const RuleContext &c) { return Blank(c.Party->PostalCode); }
bool PartyCityBlank(const RuleContext &c) { return Blank(c.Party->City); }
bool PartyProvinceBlank(const RuleContext &c) { return Blank(c.Party->Province); }
bool PartyCityBlankInCAorUS(const RuleContext &c) { return PartyCityBlank(c) && IsCAorUS(c.Party->Country); }
bool PartyProvinceBlankInCAorUS(const RuleContext &c) {
  return PartyProvinceBlank(c) && IsCAorUS(c.Party->Country);
}
bool PartyCountryBlank(const RuleContext &c) { return Blank(c.Party->Country); }
bool PartyPostalInvalid(const RuleContext &c) {
  return !IsValidPostalCode(util::Trim(c.Party->Country), util::Trim(c.Party->PostalCode));
}

// Party is set just for this run and cleared after it, so no pointer to the caller's party stays
// in the context.
void CheckParty(const TShipperInfo &Party, std::span<const TRule> Rules, RuleContext &c) {
  c.Party = &Party;
  CheckRules(Rules, c);
  c.Party = nullptr;
}
