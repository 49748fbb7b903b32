#pragma once
// The carrier's rules as rows: a condition, where the message comes from, the
// error code, and for formatted messages the values to put in. One walker runs
// a table; a loop over packages, references or invoice lines that stops at
// its first error uses the second walker on the item it stands on.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/messages_format.h"
#include "config/services.h"
#include "rules/rule_messages.h"
#include "rules/rule_settings.h"
#include "rules/validation_errors.h"

class TShipment;
class TShipperInfo;
class TPackage;
class TIDGReference;
class TInvoiceLine;

struct RuleContext {
  RuleContext(TShipment &Shipment, const RuleSettings &Settings, ValidationErrors &Errors)
      : S(Shipment), Set(Settings), Errors(Errors) {}

  TShipment &S;
  const RuleSettings &Set;
  ValidationErrors &Errors;

  // The chosen service: its slot (7 for none) and whether it reaches the destination.
  TServiceSlot Slot = kNoServiceSlot;
  bool SlotAvailable = false;
  std::string HomeCountry;  // of return services

  // Dangerous goods of the shipment.
  std::string RegulationSet;
  int Lane = 0;
  bool ExemptPresent = false;
  bool LithiumOnly = false;

  // Consolidated clearance: the country of the port of entry.
  std::string PortCountry;

  // What a loop stands on; package numbers count from 1.
  const TShipperInfo *Party = nullptr;
  const TPackage *Package = nullptr;
  int PackageNo = 0;
  const TIDGReference *Reference = nullptr;
  int ReferenceIndex = 0;
  const TInvoiceLine *Line = nullptr;

  // The destination's consent to delivery confirmation, asked once per validation.
  bool DeliveryConfirmationAllowed() const;

 private:
  mutable std::optional<bool> deliveryConfirmation_;
};

struct TRule {
  bool (*Breaks)(const RuleContext &c);
  MessageSource Message;
  int Code = -1;
  // Formatted messages: the values for the placeholders, in order.
  std::vector<MessageArg> (*Args)(const RuleContext &c) = nullptr;
  // Rows after this one that do not run when it breaks.
  int SkipsNext = 0;
};

// Adds the row's message and code.
void ReportRule(const TRule &Rule, RuleContext &c);
// Every row in order; true when one broke.
bool CheckRules(std::span<const TRule> Rules, RuleContext &c);
// The rows in order up to the first that breaks; true when one broke.
bool CheckUntilBroken(std::span<const TRule> Rules, RuleContext &c);

// ---- terms the rules share --------------------------------------------------------
bool Blank(const std::string &Text);  // empty after trimming blanks and control characters
bool IsCAorUS(const std::string &Country);
// Packages 1..pkg_count that the list holds.
int PackagesInRange(const TShipment &S);
const TPackage *PackageAt(const TShipment &S, int Index);  // 0-based; null outside the list
bool Domestic(const TShipment &S);
const std::string &ShipTo(const RuleContext &c);    // the ship-to country
const std::string &ShipFrom(const RuleContext &c);  // the shipper's country
bool EnvelopeOrDocuments(const RuleContext &c);  // envelope package type or documents only

// Visit(c) for packages 1..pkg_count, with c.Package and c.PackageNo set; a
// Visit answering false ends the walk.
template <class VisitFn>
void ForEachPackage(RuleContext &c, VisitFn Visit) {
  const int last = PackagesInRange(c.S);
  for (int i = 0; i < last; ++i) {
    c.Package = PackageAt(c.S, i);
    c.PackageNo = i + 1;
    if (c.Package && !Visit(c)) break;
  }
  c.Package = nullptr;
  c.PackageNo = 0;
}

// ---- the address rows every party shares (on c.Party) -------------------------
bool PartyNameBlank(const RuleContext &c);
bool PartyAddressBlank(const RuleContext &c);  // address line 1
bool PartyPostalBlank(const RuleContext &c);
bool PartyCityBlank(const RuleContext &c);
bool PartyProvinceBlank(const RuleContext &c);
bool PartyCityBlankInCAorUS(const RuleContext &c);
bool PartyProvinceBlankInCAorUS(const RuleContext &c);
bool PartyCountryBlank(const RuleContext &c);
bool PartyPostalInvalid(const RuleContext &c);  // trimmed country and code
// Runs Rules on one party.
void CheckParty(const TShipperInfo &Party, std::span<const TRule> Rules, RuleContext &c);
