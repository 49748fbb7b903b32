// Committing a PRO number to TRUCK.
//
// Order of a commit: find the first row of the number; draw whatever new
// numbers the shipment needs (a new PRO, the LTL number) from the
// bill-of-lading counter, each under the counter's own lock; only then append
// or lock the TRUCK row and write every field of it before the lock is let
// go. No two locks are held at once. A lock not had spends no further draw:
// the commit fails and the numbers drawn so far are left unused; the order is
// kept for a later pass, as for any counter that cannot be drawn.
#include <optional>
#include <unordered_set>

#include "config/messages.h"
#include "config/tolerant_fields.h"
#include "platform/log.h"
#include "platform/utility.h"
#include "rules/pro_numbers.h"
#include "rules/rule_settings.h"
#include "rules/truck_rows.h"
#include "shipments/numbering.h"
#include "shipments/numbering_counter.h"
#include "shipments/shipment.h"
#include "shipments/shipment_rows.h"

namespace {

enum class CommitFailure { Open, Lock, ReadOnly, Write, Full };

// Draws that may pass over numbers in use before a new PRO is given up: more
// than a reseeded counter's block of a thousand.
constexpr int kMostDraws = 2000;

std::string CommitFailureText(CommitFailure failure, const RuleSettings &settings) {
  switch (failure) {
    case CommitFailure::Open:
      return PickLanguageText(settings.Language,
                              "The table TRUCK could not be opened; the PRO number was not recorded.",
                              "La table TRUCK n'a pas pu être ouverte; le numéro PRO n'a pas été enregistré.");
    case CommitFailure::Lock:
      return PickLanguageText(settings.Language,
                              "The PRO number's row in TRUCK is locked by another user; the PRO number was not "
                              "recorded.",
                              "La ligne du numéro PRO dans TRUCK est verrouillée par un autre utilisateur; le "
                              "numéro PRO n'a pas été enregistré.");
    case CommitFailure::ReadOnly:
      return PickLanguageText(settings.Language, "The table TRUCK is read-only; the PRO number was not recorded.",
                              "La table TRUCK est en lecture seule; le numéro PRO n'a pas été enregistré.");
    case CommitFailure::Full:
      return PickLanguageText(settings.Language,
                              "No new PRO number is free: TRUCK has every number the counter gave; the PRO number "
                              "was not recorded.",
                              "Aucun nouveau numéro PRO n'est libre : TRUCK a tous les numéros donnés par le "
                              "compteur; le numéro PRO n'a pas été enregistré.");
    case CommitFailure::Write:
      break;
  }
  return PickLanguageText(settings.Language, "The PRO number could not be written to TRUCK.",
                          "Le numéro PRO n'a pas pu être écrit dans TRUCK.");
}

// Nothing committed: the shipment keeps no number that TRUCK does not know.
bool Fail(TShipment &s, std::string *error, std::string text) {
  s.TRUCK_NO.clear();
  s.LTL_NO.clear();
  if (!text.empty()) {
    platform::LogWarning("PRO number: " + text);
    if (error) *error = std::move(text);
  }
  return false;
}

bool Same(std::string_view stored, std::string_view value) {
  return util::UpperAscii(stored) == util::UpperAscii(util::RTrim(value));
}

// Whether the sold-to party is the one of the first earlier shipment under the PRO number.
bool SameSoldToAsFirstShipment(const TShipment &s, const RuleSettings &settings) {
  shipments::OpenTable shipments(settings.DataDir + "\\SHIPMENT", "TRUCK_NO");
  DATA4 t = shipments.get();
  for (int rc = d4seek(t, s.TRUCK_NO); rc == r4success; rc = d4seekNext(t, s.TRUCK_NO)) {
    if (fetch(t, "TRUCK_NO") != s.TRUCK_NO) continue;
    const TShipperInfo &p = s.SoldToParty;
    return Same(fetch(t, "SO_TAXID"), p.TaxId) && Same(fetch(t, "SO_NAME"), p.Name) &&
           Same(fetch(t, "SO_CONTACT"), p.Contact) && Same(fetch(t, "SO_PHONE"), p.Phone) &&
           Same(fetch(t, "SO_ADDR1"), p.GetAddress(1)) && Same(fetch(t, "SO_COUNTRY"), p.Country) &&
           Same(fetch(t, "SO_POSTAL"), p.PostalCode) && Same(fetch(t, "SO_CITY"), p.City) &&
           Same(fetch(t, "SO_PROV"), p.Province);
  }
  return false;
}

// The row of the number, locked and read afresh: the sold-to flag and a
// postal-courier row's currency and broker follow this shipment.
void JoinRow(DATA4 truck, TShipment &s, bool firstSoldTo, bool postal, const RuleSettings &settings,
             shipments::RowWriter &row) {
  if (!settings.VelmarchNB && firstSoldTo && SafeIFetch(truck, "ONE_SOLDTO", 0) == 1) {
    s.OneSoldTo = SameSoldToAsFirstShipment(s, settings);
    if (!s.OneSoldTo) row.OptInt("ONE_SOLDTO", 0);
  }
  if (!postal && fetch(truck, "B_CODE") == kPostalCourierBroker) {
    row.Text("CUR_CODE", s.curr_type);
    row.Text("B_CODE", s.cst_broker);
  }
}

// A new row, blank and locked: every field of the new PRO number.
void FillNewRow(TShipment &s, bool firstSoldTo, bool postal, const RuleSettings &settings,
                shipments::RowWriter &row) {
  row.Text("TRUCK_NO", s.TRUCK_NO);
  row.Text("SHIPPER_ID", s.ShipperParty.ShipperId);
  if (postal) {
    row.Text("B_CODE", kPostalCourierBroker);
  } else {
    row.Text("CUR_CODE", s.curr_type);
    row.Text("B_CODE", s.cst_broker);
  }
  if (!settings.VelmarchNB) {
    if (firstSoldTo) s.OneSoldTo = true;
    row.OptInt("ONE_SOLDTO", s.OneSoldTo ? 1 : 0);
  }
}

// One draw from the bill-of-lading counter, advancing it. A number longer
// than the column that keeps it would lose its last serial digits.
bool DrawBOLNumber(DATA4 truck, const char *field, TShipment &s, std::string &number, std::string *error,
                   const RuleSettings &settings) {
  s.BolAdvance = true;
  if (!NextBOLNumber(s.BolAdvance, s.NRV_ACCTNO, number, error)) return false;
  if (FitsField(truck, field, number)) return true;
  const std::string text = PickLanguageText(settings.Language, "The number ", "Le numéro ") + number +
                           PickLanguageText(settings.Language, " does not fit ", " ne tient pas dans ") + field + ".";
  Fail(s, error, text);
  return false;
}

// A new PRO number: the counter's next that no row of TRUCK has. The number
// just looked for in vain (free, when given) needs no further look.
bool DrawNewPro(DATA4 truck, TShipment &s, std::string_view free, std::string *error,
                const RuleSettings &settings) {
  std::optional<std::unordered_set<std::string>> used;
  for (int n = 0; n < kMostDraws; ++n) {
    std::string number;
    if (!DrawBOLNumber(truck, "TRUCK_NO", s, number, error, settings)) return false;
    if (number != free) {
      if (!used) used = TruckNumbers(truck);
      if (used->count(number)) continue;
    }
    s.TRUCK_NO = std::move(number);
    return true;
  }
  Fail(s, error, CommitFailureText(CommitFailure::Full, settings));
  return false;
}

}  // namespace

bool CommitPRONumber(TShipment &Shipment, bool FirstSoldTo, std::string *Error) {
  TShipment &s = Shipment;
  if (s.RS != 0) {
    s.TRUCK_NO.clear();
    s.LTL_NO.clear();
    return true;
  }
  const RuleSettings settings = CurrentRuleSettings();
  s.TRUCK_NO = util::UpperAscii(util::Trim(s.TRUCK_NO));
  const bool postal = GoesByPostalCourier(s, settings);
  shipments::OpenTable truck(TruckTablePath(settings), nullptr);
  DATA4 t = truck.get();
  if (!t) return Fail(s, Error, CommitFailureText(CommitFailure::Open, settings));

  long recno = FindTruckRowAgain(t, s.TRUCK_NO, s.ProSighting);
  const std::string free = recno == 0 ? s.TRUCK_NO : std::string();
  // A row that another workstation opened under this number after it was
  // proposed here, for another shipper, broker or currency, or an old row of
  // a number a reseeded counter gives again, is not joined.
  if (recno != 0 && !TruckRowMismatches(ReadTruckRow(t), s, s.TRUCK_NO, s.NRV_ACCTNO, postal).empty()) recno = 0;
  if (recno == 0 && !DrawNewPro(t, s, free, Error, settings)) return Fail(s, Error, "");
  if (s.CARRIER == 2 && !DrawBOLNumber(t, "LTL_NO", s, s.LTL_NO, Error, settings)) return Fail(s, Error, "");

  const int located = recno != 0 ? d4go(t, recno) : d4appendBlank(t);
  if (located != r4success && located != r4locked)
    return Fail(s, Error, CommitFailureText(CommitFailure::Write, settings));
  if (located == r4locked || !shipments::LockCurrentRecord(t))
    return Fail(s, Error,
                CommitFailureText(shipments::TableIsReadOnly(TruckTablePath(settings)) ? CommitFailure::ReadOnly
                                                                                       : CommitFailure::Lock,
                                  settings));
  shipments::RowWriter row(t);
  if (recno != 0) JoinRow(t, s, FirstSoldTo, postal, settings, row);
  else FillNewRow(s, FirstSoldTo, postal, settings, row);
  if (s.CARRIER == 2) row.OptText("LTL_NO", s.LTL_NO);
  const bool unlocked = d4unlock(t) == 0;
  if (!row.Ok() || !unlocked || !truck.Close())
    return Fail(s, Error, CommitFailureText(CommitFailure::Write, settings));
  return true;
}
