/*
 * Translates what an ODBC driver reports into the program's own terms: SQL type codes become
 * column kinds, and column text becomes dates, times and numbers. The date and time parsers pick
 * digits from fixed positions through NumberAt, then check the parts in DateAt and TimeOf, which
 * answer -1 for an impossible value; the public parsers turn that into 0. TextToInteger tries a
 * plain integer first and falls back on TextToFloat.
 */
#include "platform/odbc/odbc_values.h"

#include <sql.h>
#include <sqlext.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "platform/utility.h"

uint8_t ColumnKindOfSQLType(int sqlType, bool &keepSize) {
  static const struct {
    int type;
    uint8_t kind;
  } kTypes[] = {
      {SQL_CHAR, kColString},         {SQL_VARCHAR, kColString},      {SQL_WCHAR, kColString},
      {SQL_WVARCHAR, kColString},     {SQL_VARBINARY, kColString},    {SQL_LONGVARBINARY, kColString},
      {SQL_INTEGER, kColInteger},     {SQL_SMALLINT, kColInteger},    {SQL_TINYINT, kColInteger},
      {SQL_BIGINT, kColInteger},
      // The SQLite driver reports bigint columns by the code of their C type.
      {SQL_C_SBIGINT, kColInteger},   {SQL_C_UBIGINT, kColInteger},
      {SQL_NUMERIC, kColFloat},       {SQL_DECIMAL, kColFloat},
      {SQL_FLOAT, kColFloat},         {SQL_REAL, kColFloat},          {SQL_DOUBLE, kColFloat},
      {SQL_BIT, kColBoolean},         {SQL_TYPE_DATE, kColDate},      {SQL_TIME, kColTime},
      {SQL_TYPE_TIME, kColTime},      {SQL_DATE, kColTimestamp},      {SQL_TIMESTAMP, kColTimestamp},
      {SQL_TYPE_TIMESTAMP, kColTimestamp}, {SQL_LONGVARCHAR, kColMemo}, {SQL_WLONGVARCHAR, kColMemo},
  };
  keepSize = true;
  for (const auto &t : kTypes)
    if (t.type == sqlType) return t.kind;
  // A code missing from the table loses its display size, except code 0, which keeps it although
  // its kind is kColOther too.
  keepSize = sqlType == 0;
  return kColOther;
}

std::string PCharToTrimmedStr(const char *text) { return text ? util::Trim(text) : std::string(); }

std::string ThirdWordOf(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string word;
  for (int i = 0; i < 3; ++i)
    if (!(in >> word)) return "";
  return util::UpperAscii(word);
}

namespace {

// The number in characters [from, from + count) (1-based), or def when they are none.
int NumberAt(std::string_view text, size_t from, size_t count, int def) {
  // A text too short for the whole field counts as having no number there, so "2024-05" asked for
  // its day gives def.
  if (text.size() < from + count - 1) return def;
  int value = 0;
  for (size_t i = from - 1; i < from - 1 + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return def;
    value = value * 10 + (c - '0');
  }
  return value;
}

TDateTime TimeOf(int h, int m, int s) {
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
  // A fraction of a day: 06:30:00 is 23400 / 86400, about 0.2708. Valid results lie in [0, 1),
  // which leaves -1 free to mean failure.
  return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

// Each missing part falls back on its share of 1899-12-30, so "2024-05" is read as 2024-05-30.
TDateTime DateAt(std::string_view text) {
  TDateTime date = 0;
  if (!platform::TryEncodeDate(NumberAt(text, 1, 4, 1899), NumberAt(text, 6, 2, 12), NumberAt(text, 9, 2, 30), date))
    return -1;
  return date;
}

}  // namespace

TDateTime ParseDate(std::string_view text) {
  TDateTime d = DateAt(text);
  return d < 0 ? 0 : d;
}

TDateTime ParseTime(std::string_view text) {
  TDateTime t = TimeOf(NumberAt(text, 1, 2, 0), NumberAt(text, 4, 2, 0), NumberAt(text, 7, 2, 0));
  return t < 0 ? 0 : t;
}

TDateTime ParseTimestamp(std::string_view text) {
  TDateTime d = DateAt(text);
  TDateTime t = TimeOf(NumberAt(text, 12, 2, 0), NumberAt(text, 15, 2, 0), NumberAt(text, 18, 2, 0));
  // One impossible part voids the whole value, while a missing time counts as midnight:
  // "2024-05-01" alone gives just the date.
  if (d < 0 || t < 0) return 0;
  return d + t;
}

bool TextToFloat(std::string_view text, double &out) {
  std::string s = util::Trim(text);
  if (s.empty()) return false;
  std::istringstream in(s);
  // The classic locale keeps '.' as the decimal point whatever the global locale says.
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  // The number must reach the end of the text: "12 kg" stops at the blank and fails. On failure
  // out is left untouched.
  if (in.fail() || !in.eof()) return false;
  out = v;
  return true;
}

bool TextToInteger(std::string_view text, int64_t &out) {
  std::string s = util::Trim(text);
  if (s.empty()) return false;
  // strtoll tells of overflow through errno and does not clear it on success, so an old value
  // would look like a failure.
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno == 0 && end && *end == '\0') {
    out = v;
    return true;
  }
  double d = 0;
  // The bound stays below 2^63 (about 9.223e18), beyond which the cast is undefined. "1.9" arrives
  // here because strtoll stops at the point, and gives 1; "-1.9" gives -1.
  if (!TextToFloat(s, d) || !std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
  out = static_cast<int64_t>(d);
  return true;
}
