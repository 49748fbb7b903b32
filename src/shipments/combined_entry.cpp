/*
 * Finds an open combined entry that a shipment can join, or draws a new entry number from the main
 * shipper record. The search builds a dBASE filter and lets a relation pick the first matching
 * shipment. Drawing a number warns about the range first, then locks the record, takes the
 * counter, stores the next value and closes the table before the number is put together.
 */
#include "shipments/combined_entry.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dates.h"
#include "platform/ui_seam.h"
#include "platform/utility.h"
#include "shipments/numbering.h"
#include "shipments/numbering_counter.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"

namespace {

using shipments::CounterFailure;
using shipments::ReportCounterFailure;

// A value as a literal no text can break out of, compared whole.
std::string Lit(std::string_view value) { return XbLiteral(util::Trim(value)); }

// The counter columns may be character or numeric; both read as text.
int64_t CounterValue(DATA4 t, const char *field) {
  const std::string text = util::Trim(fetch(t, field));
  char *end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Text that is not entirely a whole number counts as 0, as does an empty field.
  return end && *end == '\0' ? value : 0;
}

constexpr const char *kContactSupport =
    "Please contact QOR Technical Support for additional Combined Shipment Entry tracking numbers.";

// With a range of 1000 to 2000 the first warning starts at 1900. At 2000 both boxes appear, one
// after the other.
void WarnAboutRange(int64_t current, int64_t start, int64_t end) {
  // A range without width has no used share to judge.
  if (end != start && static_cast<double>(current - start) / static_cast<double>(end - start) >= 0.9) {
    platform::UI().MessageBox(kContactSupport, "Error ...", platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
  }
  if (current == end) {
    const std::string text = std::string("The last Combined Shipment Entry tracking Number has been used.") + "\r" +
                             "Combined Shipment Entry option is no longer available." + "\r" + kContactSupport;
    platform::UI().MessageBox(text, "Error ...", platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
  }
}

}  // namespace

std::string CombinedShipmentFilter(const TShipment &Shipment) {
  const TShipment &s = Shipment;
  // A suspended shipment joins only suspended entries, and the last term added below also ties it
  // to the same release date.
  const bool suspended = s.err_stat == "S";
  const auto settings = shipments::CurrentPersistSettings();
  // The leading SHIPPER_ID term lets the relation start at a seek on the
  // SHIPPER tag instead of reading the whole table; the rest is the entry test.
  std::string expr = "SHIPPER_ID = " + Lit(s.ShipperParty.ShipperId) + " .AND. ERR_STAT = " +
                     XbLiteral(suspended ? "S" : " ") + " .AND. " + Lit(s.ShipperParty.ShipperId) +
                     " = TRIM(SHIPPER_ID) .AND. .NOT. (VOID) .AND. " + Lit(s.srv_lvl) + " = SRV_LVL .AND. ";
  // With CSE set, the sold-to customer has to match only when grouping is 0; without CSE it always
  // has to match.
  if (s.CSE && settings.InstallationCseGroupBy == 0)
    expr += Lit(s.SoldToParty.CustomerId) + " = TRIM(SO_CUSTID) .AND. ";
  if (s.CSE) {
    // Only the first five characters of the broker are compared, so brokers that differ later in
    // the text share an entry.
    expr += Lit(util::CopyLeft(s.cst_broker, 5)) + " = SUBSTR(CST_BROKER, 1, 5) .AND. CSE = .T.";
  } else {
    expr += "CC = .T. .AND. " + Lit(s.SoldToParty.CustomerId) + " = TRIM(SO_CUSTID)";
  }
  if (suspended) expr += " .AND. " + XbLiteral(platform::DateToYmd(s.rele_date)) + " = DTOS(RELE_DATE)";
  return expr;
}

std::string FindOpenCombinedShipment(const TShipment &Shipment) {
  const auto settings = shipments::CurrentPersistSettings();
  shipments::OpenTable table(shipments::DataTable(settings, "SHIPMENT.DBF"), "SHIPPER");
  if (!table) return {};
  RELATE4 relation = relate4init(table.get());
  if (!relation) return {};
  std::string trackNo;
  // The filter must be set before relate4top, which then stops on the first matching row in
  // SHIPPER order. A failure of either call leaves the number empty, the same answer as no match.
  if (relate4querySet(relation, CombinedShipmentFilter(Shipment)) == 0 && relate4top(relation) == 0)
    trackNo = fetch(table.get(), "TRACK_NO");
  // Freed after the fetch, since the relation is what holds the table on the matching row, and
  // before the table closes.
  relate4free(relation, 0);
  return trackNo;
}

std::string NextCombinedShipmentTrackingNumber(const TShipment &Shipment, std::string *Error) {
  const auto settings = shipments::CurrentPersistSettings();
  const std::string path = shipments::DataTable(settings, "shipper");
  shipments::OpenTable table(path, "main");
  DATA4 t = table.get();
  if (!t) {
    ReportCounterFailure(Error, CounterFailure::Open, "shipper");
    return {};
  }
  if (d4seek(t, "t") != r4success) {
    ReportCounterFailure(Error, CounterFailure::MissingShipper, "shipper");
    return {};
  }
  // The warnings are judged on the values before the lock, so that no box is
  // shown while the record is held.
  WarnAboutRange(CounterValue(t, "CSE_TRACK"), CounterValue(t, "CSE_TRK_ST"), CounterValue(t, "CSE_TRK_EN"));
  if (!shipments::LockCurrentRecord(t)) {
    ReportCounterFailure(Error, CounterFailure::Lock, "shipper", path);
    return {};
  }
  // Read again under the lock instead of reusing the value judged above, because another station
  // may have drawn a number in between.
  const int64_t current = CounterValue(t, "CSE_TRACK");
  const std::string letters = fetch(t, "CSE_LD_LTR");
  // The result is kept rather than acted on at once, so that the record is unlocked and the table
  // closed even when the write fails.
  const bool written = replace(t, "CSE_TRACK", std::to_string(current + 1));
  d4unlock(t);
  // Close stands first in the test so that it runs whatever the write gave. A number is handed out
  // only when both succeeded, otherwise the same one could be drawn twice.
  if (!table.Close() || !written) {
    ReportCounterFailure(Error, CounterFailure::Write, "shipper", path);
    return {};
  }
  char digits[32];
  // The value before the increment is the one issued, padded to nine digits: 1234 becomes
  // 000001234.
  std::snprintf(digits, sizeof digits, "%.9lld", static_cast<long long>(current));
  std::string number = letters + digits;
  // The check digit covers the letters as well as the digits, so it is worked out only once both
  // are joined.
  number += TrackingCheckDigit(number);
  return number;
}
