/*
 * Answers the shipping rules' questions from reference tables: each function finds a row, by a
 * seek or a scan, and turns one of its columns into a flag or a text. Country questions go through
 * CountryRow, which keeps its table open while the column is read; the others hold an OpenTable
 * themselves. They share only the directories in SystemSettings, looked up anew on each call.
 * SafeFetch and SafeTFetch take a default for a column that a table may lack, while fetch and
 * tfetch take none.
 */
#include "rules/rule_lookups.h"

#include <optional>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "config/tolerant_fields.h"
#include "platform/utility.h"
#include "shipments/shipment_rows.h"

using shipments::OpenTable;

namespace {

// Without a settings object the directory is empty, and TablePath then gives a bare name such as
// \COUNTRY.
std::string Dir(std::string TSystemSettings::*Which) { return SystemSettings ? SystemSettings->*Which : std::string(); }
std::string TablePath(std::string TSystemSettings::*Which, const char *Name) { return Dir(Which) + "\\" + Name; }

// The COUNTRY row of a code; not found for an empty code, without opening the table.
class CountryRow {
 public:
  // A blank code returns before the table is created, so table_ stays empty and found_ stays
  // false.
  explicit CountryRow(std::string_view Country) {
    const std::string code = util::Trim(Country);
    if (code.empty()) return;
    table_.emplace(TablePath(&TSystemSettings::RatingDir, "COUNTRY"), "CODE");
    found_ = d4seek(table_->get(), code) == r4success;
  }
  bool Found() const { return found_; }
  // Null after a blank code, and not on the country's row after a failed seek, so check Found()
  // before reading through it.
  DATA4 get() const { return table_ ? table_->get() : nullptr; }
  // The test of found_ comes first: it keeps tfetch from a null table or from another country's
  // row.
  bool Flag(const char *Field) const { return found_ && tfetch(get(), Field); }
  bool OptionalFlag(const char *Field) const { return found_ && SafeTFetch(get(), Field, false); }

 private:
  std::optional<OpenTable> table_;
  bool found_ = false;
};

bool IsCodeCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The first row whose dest is Key, else the first "ALL" row; false when neither.
bool SeekDestinationRow(DATA4 Table, std::string_view Key) {
  // 0 means no "ALL" row seen yet, as record numbers start at 1. The scan can't stop at "ALL",
  // since the key's own row may come later: with rows ALL, US, the key US returns on record 2,
  // while FR runs to the end and goes back to record 1.
  long fallback = 0;
  for (int rc = d4top(Table); rc == r4success; rc = d4skip(Table, 1)) {
    const std::string dest = util::Trim(fetch(Table, "dest"));
    if (dest == Key) return true;
    if (fallback == 0 && dest == "ALL") fallback = d4recNo(Table);
  }
  // The scan has run past the last row, so the table must be put back on the "ALL" row before the
  // caller reads its columns.
  return fallback != 0 && d4go(Table, fallback) == r4success;
}

}  // namespace

bool CountryAllowsTerm(std::string_view Country, std::string_view Term) {
  // Two terms share each column. An unknown term leaves the field null, and the && below then
  // answers false without opening COUNTRY.
  const char *field = Term == "F/C" || Term == "COL"   ? "FRT_COLL"
                      : Term == "F/D" || Term == "SDT" ? "FREE_DOM"
                      : Term == "SDV" || Term == "DDP" ? "VAT"
                                                       : nullptr;
  return field && CountryRow(Country).Flag(field);
}

std::string GetCountryCurrency(std::string_view Country, bool Tradequill) {
  CountryRow row(Country);
  if (!row.Found()) return {};
  return Tradequill ? SafeFetch(row.get(), "TRDQ_VALID", "") : fetch(row.get(), "CUR_CODE");
}

bool CountryAllowsThirdParty(std::string_view Country) { return CountryRow(Country).OptionalFlag("TPB"); }

bool CountryAllowsReturnService(std::string_view Country, int ReturnKind) {
  // Kinds 4 and 5 share one column; a kind outside 1 to 5, such as 0, gives null and so false
  // without a lookup.
  const char *field = ReturnKind == 1                     ? "RS_RETURN"
                      : ReturnKind == 2                   ? "RS_ELECT"
                      : ReturnKind == 3                   ? "RS_PM"
                      : ReturnKind == 4 || ReturnKind == 5 ? "RS_13"
                                                          : nullptr;
  return field && CountryRow(Country).OptionalFlag(field);
}

bool CountryAllowsEInvoice(std::string_view Country) { return CountryRow(Country).OptionalFlag("E_INV"); }
bool CountryHasCarbonCharge(std::string_view Country) { return CountryRow(Country).OptionalFlag("CARBON"); }
bool CountryAllowsDeliveryConfirmation(std::string_view Country) { return CountryRow(Country).Flag("SIG_REQ"); }
bool IsValidDestination(std::string_view Country) { return CountryRow(Country).Flag("VALID_DEST"); }
bool CountryAllowsDryIce(std::string_view Country) { return CountryRow(Country).OptionalFlag("DRY_ICE"); }

std::string IATACodeOf(std::string_view Country) {
  CountryRow row(Country);
  // The country stands in only when its row is not found; a row without the IATA column gives "".
  return row.Found() ? SafeFetch(row.get(), "IATA", "") : std::string(Country);
}

bool IsExpressFreightDestination(std::string_view Country) {
  OpenTable table(TablePath(&TSystemSettings::RatingDir, "ef_country"), "code");
  return !Country.empty() && d4seek(table.get(), Country) == r4success;
}

bool FindDGApproval(std::string_view IATACode, bool &LithiumOnly) {
  // Cleared before the lookup, so a code that is not found never leaves the caller's old value
  // behind.
  LithiumOnly = false;
  OpenTable table(TablePath(&TSystemSettings::DataDir, "DGAPPROV"), "IATA");
  if (IATACode.empty() || d4seek(table.get(), IATACode) != r4success) return false;
  LithiumOnly = SafeTFetch(table.get(), "LITHIUM", false);
  return true;
}

bool IsExemptChemical(std::string_view TablePath, std::string_view ReferenceNo, std::string_view HazardClass,
                      std::string_view PackingGroup) {
  OpenTable table(TablePath, "DG_REF_NO");
  DATA4 t = table.get();
  // Several rows may carry one reference number, so the walk goes on until class and packing group
  // match too. That first full match decides: with rows 3/II and 3/III, asking for 3/III passes
  // over the first.
  for (int rc = d4seek(t, ReferenceNo); rc == r4success; rc = d4seekNext(t, ReferenceNo)) {
    // Only the table's side is trimmed, so the arguments must come without surrounding blanks to
    // match.
    if (util::Trim(fetch(t, "DG_REF_NO")) == ReferenceNo && util::Trim(fetch(t, "HAZ_CL_NO")) == HazardClass &&
        util::Trim(fetch(t, "PACK_GR_NO")) == PackingGroup)
      return SafeTFetch(t, "TDG_EXEMPT", false);
  }
  return true;
}

std::string CourierDescription(int32_t Courier, std::string_view Country) {
  // Couriers below 3 have no row to count to, so they return before the table is opened.
  if (Courier < 3) return {};
  const bool velmarchNB = SystemSettings && SystemSettings->Bool("System Settings", "VelmarchNB");
  // Puerto Rico uses the couriers listed for US unless VelmarchNB is set.
  const std::string country = Country == "PR" && !velmarchNB ? std::string("US") : std::string(Country);
  OpenTable table(TablePath(&TSystemSettings::SystemDir, "COURIERS"), nullptr);
  DATA4 t = table.get();
  int32_t n = 0;
  for (int rc = d4top(t); rc == r4success; rc = d4skip(t, 1)) {
    if (SafeFetch(t, "COUNTRY", "") != country) continue;
    // n counts the country's rows already passed: courier 3 is its first row (n = 0), courier 5
    // its third (n = 2). Rows of other countries don't count, so reordering the table changes what
    // a number means.
    if (n + 3 == Courier) return fetch(t, "DESC");
    ++n;
  }
  return {};
}

std::string ISCTypeName(std::string_view Code) {
  OpenTable table(TablePath(&TSystemSettings::DataDir, "ISCTYPES"), nullptr);
  DATA4 t = table.get();
  std::string name;
  for (int rc = d4top(t); rc == r4success; rc = d4skip(t, 1))
    if (fetch(t, "code") == Code) name = fetch(t, "catname");
  return name;
}

bool ShipperIdExists(std::string_view ShipperId) {
  const std::string id = util::Trim(ShipperId);
  OpenTable table(TablePath(&TSystemSettings::MultiShipperDir, "SHIPPER"), "SHIPPER_ID");
  return !id.empty() && d4seek(table.get(), id) == r4success;
}

std::string ShipperRowCountry(std::string_view ShipperId) {
  const std::string id = util::Trim(ShipperId);
  OpenTable table(TablePath(&TSystemSettings::MultiShipperDir, "SHIPPER"), "SHIPPER_ID");
  DATA4 t = table.get();
  // The row's own id is compared again, so a seek that stops on a longer id with the same
  // beginning is not taken for a match.
  if (id.empty() || d4seek(t, id) != r4success || util::Trim(fetch(t, "SHIPPER_ID")) != id) return {};
  return fetch(t, "SH_COUNTRY");
}

std::vector<std::string> RefusedISCTypes(std::string_view DestinationKey, std::string_view Types) {
  std::vector<std::string> refused;
  OpenTable table(TablePath(&TSystemSettings::MultiShipperDir, "iscdest"), nullptr);
  DATA4 t = table.get();
  // Without a table, or with neither the destination's row nor an "ALL" row, nothing is refused.
  if (!t || !SeekDestinationRow(t, DestinationKey)) return refused;
  // Testing i + 1 keeps both characters in range and is also right for an empty text, where size()
  // - 1 would wrap round. "ABCDE" gives AB and CD.
  for (size_t i = 0; i + 1 < Types.size(); i += 2) {
    const std::string code(Types.substr(i, 2));
    // The code names a column, read as a field name: never as an expression.
    const bool wellFormed = IsCodeCharacter(code[0]) && IsCodeCharacter(code[1]);
    if (!wellFormed || !SafeTFetch(t, code, false)) refused.push_back(code);
  }
  return refused;
}
