#pragma once
// The query condition of a mapping file ([Query]) and its SQL form.
#include <functional>
#include <string>
#include <string_view>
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

// A column of the table a dBASE condition runs on: its name as the table
// stores it and its type letter; false when the table has no such column.
using TColumnLookup = std::function<bool(std::string_view Name, std::string &StoredName, char &Type)>;

// The condition in its dBASE form, for a relation over a table. False, and
// out empty, when a line is invalid: a column the table lacks; a relation
// other than = <> != # < <= > >=; a connector missing, or other than AND or
// OR, on a line that has a next one; a Type that gives no value in this form
// (Unknown, Time, DateTime) or that does not fit the column; a value that
// does not fit its Type (numbers, T F Y N TRUE FALSE 1 0, dd/mm/yyyy). Texts
// are written through the engine's literal quoting, so no value of the file
// can change the expression.
bool BuildDBaseCondition(const std::vector<TQueryLine> &Lines, const TColumnLookup &Column, std::string &out);
