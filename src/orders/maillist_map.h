#pragma once
// A mailing-list mapping file (map type 1): over the host's customer table
// ("DBF") or over a table of an ODBC data source ("ODBC").
#include <array>
#include <string>

#include "orders/query_condition.h"

namespace platform {
class TIniFile;
}

struct TMailListMap {
  enum class Source { DBF, ODBC, Other };
  Source Kind = Source::Other;
  std::vector<TQueryLine> QueryLines;
  // ODBC maps only.
  std::string DataSource, LogIn, Password, Catalog1, Table1;
  std::array<std::string, 46> SourceColumns;  // indexed like MailListFieldNames
};

// Version "2.0" with Map Mode 2 and Map Type 1, or an older map of Map Type
// "Mail List".
bool IsMailListMap(const platform::TIniFile &Map);
// Source type, query lines and, for an ODBC map, the data source and the
// source column of each of the 46 fields.
TMailListMap ReadMailListMap(const platform::TIniFile &Map);
// Map 1 of [Field Map]: for each To value naming one of the 46 fields, its
// first non-empty From value (the sentinel when the From key is missing).
std::array<std::string, 46> ReadMailListColumns(const platform::TIniFile &Map);
// The ODBC query's condition text: empty, or " WHERE " and the condition;
// false for a bad query line or an incomplete data source.
bool MailListWhereText(const TMailListMap &Map, std::string &out);
