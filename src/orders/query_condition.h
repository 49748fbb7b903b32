#pragma once
// The query condition of a mapping file ([Query]) and its SQL form.
#include <string>
#include <vector>

namespace platform {
class TIniFile;
}

struct TQueryLine {
  std::string Field, Type, Relation, Text, Connector;  // each trimmed
};

// The lines of [Query]; none when "Query Lines" is 0, absent or negative.
std::vector<TQueryLine> ReadQueryLines(const platform::TIniFile &Map);

// The condition in its ODBC form. False, and out empty, when a line is
// invalid: a missing Field, Type or Relation; a connector missing, or other
// than AND or OR, on a line that has a next one; a relation other than
// = <> != < <= > >= LIKE; an unknown Type; a value that does not fit its
// Type (numbers, TRUE FALSE 1 0, dd-mm-yyyy, hh:mm:ss, dd-mm-yyyy hh:mm:ss).
// No text of the file can thus reach the SQL but as a quoted name or value.
bool BuildODBCCondition(const std::vector<TQueryLine> &Lines, std::string &out);
