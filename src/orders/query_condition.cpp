// The query condition of a mapping file, checked so that it stays one
// condition: names and texts quoted, every other part from a closed set.
#include "orders/query_condition.h"

#include <string_view>

#include "platform/ini_file.h"
#include "platform/odbc/odbc_format.h"
#include "platform/utility.h"
#include "platform/xbase/table_access.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Empty is refused here, so a sign with nothing after it is no number either.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

std::string_view WithoutSign(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return s;
}

bool IsInteger(std::string_view s) { return AllDigits(WithoutSign(s)); }

// Digits may be missing on one side of the point but not on both: "5." and "-.5" pass, "." does
// not. A second point lands in the fraction and fails there as a non-digit.
bool IsDecimal(std::string_view s) {
  s = WithoutSign(s);
  size_t point = s.find('.');
  if (point == std::string_view::npos) return AllDigits(s);
  std::string_view whole = s.substr(0, point), fraction = s.substr(point + 1);
  return (whole.empty() || AllDigits(whole)) && (fraction.empty() || AllDigits(fraction)) &&
         !(whole.empty() && fraction.empty());
}

bool IsLogical(std::string_view s) {
  return util::SameText(s, "TRUE") || util::SameText(s, "FALSE") || s == "1" || s == "0";
}

// dd-mm-yyyy; the separators are copied into the escape, so only these pass.
bool IsDate(std::string_view s) {
  auto separator = [](char c) { return c == '-' || c == '/' || c == '.'; };
  // The length is tested first, as the fixed positions after it rely on ten characters.
  return s.size() == 10 && AllDigits(s.substr(0, 2)) && separator(s[2]) && AllDigits(s.substr(3, 2)) &&
         separator(s[5]) && AllDigits(s.substr(6, 4));
}

bool IsTime(std::string_view s) {
  return s.size() == 8 && AllDigits(s.substr(0, 2)) && s[2] == ':' && AllDigits(s.substr(3, 2)) && s[5] == ':' &&
         AllDigits(s.substr(6, 2));
}

bool IsDateTime(std::string_view s) { return s.size() == 19 && IsDate(s.substr(0, 10)) && s[10] == ' ' && IsTime(s.substr(11)); }

// The relation is copied into the condition unquoted, so it must be one of these as a whole.
bool IsRelation(std::string_view r) {
  static constexpr std::string_view kRelations[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
  for (std::string_view k : kRelations)
    if (r == k) return true;
  return util::SameText(r, "LIKE");
}

// Day first in the file, year first in the escape: yyyy + "-mm-" + dd.
std::string YearFirst(std::string_view date) {
  // 24-12-2023 gives "2023" + "-12-" + "24", that is 2023-12-24.
  return std::string(date.substr(6, 4)) + std::string(date.substr(2, 4)) + std::string(date.substr(0, 2));
}

// The value part of one line; false when it does not fit its Type.
bool ValueText(const TQueryLine &line, std::string &out) {
  const std::string &type = line.Type;
  const std::string &text = line.Text;
  if (type == "Character" || type == "Unknown") {
    out = QuoteSQLLiteral(text);
    return true;
  }
  if (type == "Integer" || type == "Decimal" || type == "Logical") {
    bool fits = type == "Integer" ? IsInteger(text) : type == "Decimal" ? IsDecimal(text) : IsLogical(text);
    // Set even when the text does not fit; the caller drops it on false.
    out = text;
    return fits;
  }
  if (type == "Date" && IsDate(text)) {
    out = "{d '" + YearFirst(text) + "'}";
    return true;
  }
  if (type == "Time" && IsTime(text)) {
    out = "{t '" + text + "'}";
    return true;
  }
  if (type == "DateTime" && IsDateTime(text)) {
    // The tail from position 10 brings its own blank: 24-12-2023 18:30:00 becomes {ts '2023-12-24
    // 18:30:00'}.
    out = "{ts '" + YearFirst(text) + text.substr(10) + "'}";
    return true;
  }
  return false;
}

}  // namespace

// Lines are numbered from 1, with keys such as "Query Line [1] Field". Without a count there are
// no lines; a missing entry reads as empty, and the builders then refuse a line that lacks its
// field, type or relation.
std::vector<TQueryLine> ReadQueryLines(const platform::TIniFile &Map) {
  std::vector<TQueryLine> lines;
  const int32_t count = Map.ReadInteger("Query", "Query Lines", 0);
  for (int32_t i = 1; i <= count; ++i) {
    const std::string prefix = "Query Line [" + std::to_string(i);
    auto read = [&](const char *suffix) { return util::Trim(Map.ReadString("Query", prefix + suffix, "")); };
    lines.push_back({read("] Field"), read("] Type"), read("] Relation"), read("] Text"), read("] Connector")});
  }
  return lines;
}

// One bad line refuses the whole condition: dropping just that line would change which rows it
// selects. out stays empty on false and is set only at the end; no lines at all give true with an
// empty condition.
bool BuildODBCCondition(const std::vector<TQueryLine> &Lines, std::string &out) {
  out.clear();
  std::string condition;
  for (size_t i = 0; i < Lines.size(); ++i) {
    const TQueryLine &line = Lines[i];
    const bool last = i + 1 == Lines.size();
    if (line.Field.empty() || line.Type.empty() || !IsRelation(line.Relation)) return false;
    const std::string connector = util::UpperAscii(line.Connector);
    // A connector joins its line to the next one, so the last line's is neither checked nor
    // written.
    if (!last && connector != "AND" && connector != "OR") return false;
    std::string value;
    if (!ValueText(line, value)) return false;
    // A word relation needs blanks around it to stay a word.
    const bool word = util::SameText(line.Relation, "LIKE");
    condition += QuoteSQLName(line.Field) + (word ? " " + line.Relation + " " : line.Relation) + value;
    if (!last) condition += " " + connector + " ";
  }
  out = std::move(condition);
  return true;
}

namespace {

bool IsDBaseRelation(std::string_view r) {
  // Unlike the ODBC set this one takes "#" and has no LIKE.
  static constexpr std::string_view kRelations[] = {"=", "<>", "!=", "#", "<", "<=", ">", ">="};
  for (std::string_view k : kRelations)
    if (r == k) return true;
  return false;
}

// The value part of one dBASE line for a column of type columnType.
bool DBaseValueText(const TQueryLine &line, char columnType, std::string &out) {
  const std::string &type = line.Type;
  const std::string &text = line.Text;
  const bool numeric = columnType == 'N' || columnType == 'F' || columnType == 'I' || columnType == 'B' ||
                       columnType == 'Y';
  if (type == "Character" && columnType == 'C') {
    out = XbLiteral(text);
    return true;
  }
  if ((type == "Integer" && IsInteger(text)) || (type == "Decimal" && IsDecimal(text))) {
    out = text;
    return numeric;
  }
  if (type == "Logical" && columnType == 'L') {
    const std::string upper = util::UpperAscii(text);
    const bool on = upper == "T" || upper == "Y" || upper == "TRUE" || upper == "1";
    const bool off = upper == "F" || upper == "N" || upper == "FALSE" || upper == "0";
    // A text that is neither on nor off also gets .F. here, but the return value refuses it.
    out = on ? ".T." : ".F.";
    return on || off;
  }
  // 24-12-2023 becomes 20231224, whose order as text is the order of the dates; a character column
  // is compared with that text directly.
  if (type == "Date" && IsDate(text) && (columnType == 'D' || columnType == 'C')) {
    // dd/mm/yyyy as the text yyyymmdd.
    out = XbLiteral(text.substr(6, 4) + text.substr(3, 2) + text.substr(0, 2));
    return true;
  }
  return false;
}

}  // namespace

// Works as BuildODBCCondition does, but each field must be found by Column, which supplies the
// name that is written and the type that decides the value's form. Connectors are written between
// points, as .AND. or .OR.
bool BuildDBaseCondition(const std::vector<TQueryLine> &Lines, const TColumnLookup &Column, std::string &out) {
  out.clear();
  std::string condition;
  for (size_t i = 0; i < Lines.size(); ++i) {
    const TQueryLine &line = Lines[i];
    const bool last = i + 1 == Lines.size();
    std::string name;
    char columnType = 0;
    if (line.Field.empty() || line.Type.empty() || !IsDBaseRelation(line.Relation)) return false;
    // Without a lookup no column type is known, so every line is refused.
    if (!Column || !Column(line.Field, name, columnType)) return false;
    const std::string connector = util::UpperAscii(line.Connector);
    if (!last && connector != "AND" && connector != "OR") return false;
    std::string value;
    if (!DBaseValueText(line, columnType, value)) return false;
    // A date column compares as its yyyymmdd text.
    condition += (columnType == 'D' ? "DTOS(" + name + ")" : name) + line.Relation + value;
    if (!last) condition += " ." + connector + ". ";
  }
  out = std::move(condition);
  return true;
}
