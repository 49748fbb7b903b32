/*
 * Recognises a mailing-list map and turns its ini keys into a TMailListMap, from which the ODBC
 * condition text is then built. ReadMailListMap does not test the map type itself; that check is
 * IsMailListMap. Connection fields and columns are filled for an ODBC source alone, so a DBF map
 * read here is refused by MailListWhereText, its data source being empty.
 */
#include "orders/maillist_map.h"

#include "config/shipping_terms.h"
#include "orders/map_file.h"
#include "platform/ini_file.h"
#include "platform/utility.h"

namespace {

constexpr const char *kMapType = "Map Type";

}  // namespace

bool IsMailListMap(const platform::TIniFile &Map) {
  const std::string version = Map.ReadString(kMapType, "Version", "");
  // Once a version is present it decides alone: a map of version "1.0" is refused even when its
  // type reads "Mail List".
  if (!version.empty())
    return version == "2.0" && Map.ReadInteger(kMapType, "Map Mode", -1) == 2 &&
           Map.ReadInteger(kMapType, "Map Type", 0) == 1;
  return Map.ReadString(kMapType, "Map Type", "") == "Mail List";
}

std::array<std::string, 46> ReadMailListColumns(const platform::TIniFile &Map) {
  std::array<std::string, 46> columns;
  for (int k = 0;; ++k) {
    const std::string index = " [" + std::to_string(k) + "]";
    const std::string to = Map.ReadString("Field Map", "Map1 To" + index, kMapKeySentinel);
    // The first gap in the numbering ends the list: with To [0], [1] and [3], entry 3 is not read.
    if (to == kMapKeySentinel) break;
    const std::string name = util::UpperAscii(to);
    for (size_t i = 0; i < MailListFieldNames.size(); ++i) {
      if (name != MailListFieldNames[i]) continue;
      const std::string from = Map.ReadString("Field Map", "Map1 From" + index, kMapKeySentinel);
      // When entries 0 and 3 name the same field, entry 3 counts only if From [0] was empty.
      if (!from.empty() && columns[i].empty()) columns[i] = from;
      break;
    }
  }
  return columns;
}

TMailListMap ReadMailListMap(const platform::TIniFile &Map) {
  TMailListMap map;
  const std::string source = Map.ReadString(kMapType, "Source Type", "");
  map.Kind = source == "DBF" ? TMailListMap::Source::DBF
             : source == "ODBC" ? TMailListMap::Source::ODBC
                                : TMailListMap::Source::Other;
  map.QueryLines = ReadQueryLines(Map);
  if (map.Kind != TMailListMap::Source::ODBC) return map;
  auto read = [&](const char *key) { return Map.ReadString(kMapType, key, ""); };
  map.DataSource = read("Data Source");
  map.LogIn = read("LogIn");
  map.Password = read("Password");
  map.Catalog1 = read("Catalog 1");
  map.Table1 = read("Table 1");
  map.SourceColumns = ReadMailListColumns(Map);
  return map;
}

bool MailListWhereText(const TMailListMap &Map, std::string &out) {
  // Cleared first, so a false answer leaves no text of an earlier call behind.
  out.clear();
  std::string condition;
  if (!BuildODBCCondition(Map.QueryLines, condition)) return false;
  if (Map.DataSource.empty() || Map.Catalog1.empty() || Map.Table1.empty()) return false;
  if (!condition.empty()) out = " WHERE " + condition;
  return true;
}
