/*
 * Answers questions about a shipper from its SHIPPER or SHIPPERNAME record, opening and closing
 * the table within each call. The yes/no routines get a positioned table from OpenShipperRecord,
 * read their flags and close it. Some consult the program settings first and can answer without
 * touching a table. SeedBolNumber differs: it writes to a table its caller has already opened and
 * positioned.
 */
#include <chrono>
#include <random>

#include "config/settings.h"
#include "config/shipper_info.h"
#include "config/tolerant_fields.h"
#include "platform/text_codepage.h"

namespace {

constexpr const char *kSys = "System Settings";

// Without a settings object each option reads as off.
bool Setting(const char *section, const char *key) { return SystemSettings && SystemSettings->Bool(section, key); }

// Opens SHIPPER of the multi-shipper directory on the main record or the
// record of the id; null when there is no such record.
DATA4 OpenShipperRecord(std::string_view shipperId, bool useMain) {
  if (!SystemSettings) return nullptr;
  DATA4 table = mOpen(CodeBaseHandle, SystemSettings->MultiShipperDir + "\\SHIPPER", useMain ? "MAIN" : "SHIPPER_ID");
  // On a hit the open table passes to the caller, who must close it; on a miss it is closed here.
  if (table && d4seek(table, useMain ? std::string_view("T") : shipperId) == r4success) return table;
  d4close(table);
  return nullptr;
}

bool DangerousGoodsFlag(DATA4 table, int option) {
  switch (option) {
    // Option 1 is read directly, while the fields of options 2 to 4 may be absent from a table and
    // then count as false.
    case 1: return tfetch(table, "IDG_IATA");
    case 2: return SafeTFetch(table, "DDG_IATA", false);
    case 3: return SafeTFetch(table, "TDG", false);
    case 4: return SafeTFetch(table, "CB_TDG", false);
    default: return false;
  }
}

}  // namespace

bool ShipperHasDangerousGoods(std::string_view shipperId, bool useMain) {
  DATA4 table = OpenShipperRecord(shipperId, useMain || Setting(kSys, "Reseller"));
  if (!table) return false;
  bool any = false;
  // Stops at the first flag that is on, so later fields are not read needlessly.
  for (int option = 1; option <= 4 && !any; ++option) any = DangerousGoodsFlag(table, option);
  d4close(table);
  return any;
}

bool ShipperDangerousGoodsOption(std::string_view shipperId, bool useMain, int option) {
  if (option < 1 || option > 4) return false;
  DATA4 table = OpenShipperRecord(shipperId, useMain || Setting(kSys, "Reseller"));
  if (!table) return false;
  bool on = DangerousGoodsFlag(table, option);
  d4close(table);
  return on;
}

bool ShipperAllowsTradequill(std::string_view shipperId) {
  if (!Setting(kSys, "Tradequill")) return false;
  // Without MultiShipper the program-wide setting decides alone and the id is not looked at.
  if (!Setting(kSys, "MultiShipper")) return true;
  DATA4 table = OpenShipperRecord(shipperId, false);
  if (!table) return false;
  bool allowed = SafeTFetch(table, "TRADEQUILL", false);
  d4close(table);
  return allowed;
}

bool ShipperUsesElectronicInvoice(std::string_view shipperId, bool useMain) {
  if (!Setting("Invoice", "Electronic Customs Docs")) return false;
  DATA4 table = OpenShipperRecord(shipperId, useMain);
  if (!table) return false;
  bool on = SafeTFetch(table, "E_INV", false);
  d4close(table);
  return on;
}

void SeedBolNumber(DATA4 table) {
  static std::mt19937 generator;
  // A default-built generator gives the same sequence in every run, so it is seeded from the clock
  // before the draw.
  generator.seed(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> draw(0, 98);
  // A draw of 42 stores 42000; the highest possible value is 98000.
  ireplace(table, "BOL_NUM", static_cast<int64_t>(draw(generator)) * 1000);
}

std::string GetShipperName(std::string_view shipperId, std::string_view def) {
  std::string result(def);
  if (shipperId.empty() || !SystemSettings) return result;
  DATA4 table = mOpen(CodeBaseHandle, SystemSettings->DataDir + "\\SHIPPERNAME", "SHIPPER_ID");
  // Walks the rows that share the id, passing over those with an empty name or without the default
  // mark.
  for (int rc = d4seek(table, shipperId); rc == r4success; rc = d4seekNext(table, shipperId)) {
    std::string name = fetch(table, "SH_NAME");
    if (!name.empty() && tfetch(table, "sh_default")) {
      result = platform::UpperCp1252(name);
      break;
    }
  }
  d4close(table);
  return result;
}
