/*
 * Collects the numbered To/From pairs of one map into entries of target name, source table and
 * source column, leaving each entry's Value at its default.
 */
#include "orders/map_file.h"

#include "platform/ini_file.h"
#include "platform/utility.h"

TOrderFieldMap ReadOrderFieldMap(const platform::TIniFile &Map, int MapNo) {
  TOrderFieldMap entries;
  const std::string prefix = "Map" + std::to_string(MapNo);
  for (int k = 0;; ++k) {
    const std::string index = " [" + std::to_string(k) + "]";
    const std::string to = Map.ReadString("Field Map", prefix + " To" + index, kMapKeySentinel);
    if (to == kMapKeySentinel) break;
    const std::string from = Map.ReadString("Field Map", prefix + " From" + index, kMapKeySentinel);
    // "x2xxxxCITY" gives table 2 and column CITY; a From of one character gives table 0 and is
    // dropped below.
    const int table = from.size() >= 2 ? from[1] - '0' : 0;
    const std::string column = from.size() > 6 ? from.substr(6) : std::string();
    // A dropped entry does not end the list, so positions in the result can differ from k.
    if (table < 1 || table > 3 || column.empty()) continue;
    TOrderMapEntry entry;
    entry.ToName = util::UpperAscii(to);
    entry.SourceTable = table;
    entry.SourceColumn = column;
    entries.push_back(std::move(entry));
  }
  return entries;
}
