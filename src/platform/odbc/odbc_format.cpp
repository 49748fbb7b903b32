/*
 * Expands a format string into SQL text. FormatSQL copies plain characters and cuts out each
 * specifier; a table specifier goes to TableReference by its number, while value specifiers go to
 * WriteValue, which gets the arguments in order and checks their kinds. A missing argument, a
 * wrong kind or an unknown specifier makes the whole call answer false, and out gets the text only
 * after the last character has been handled.
 */
#include "platform/odbc/odbc_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/dates.h"

namespace {

std::string Quoted(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  // The quote character is doubled inside the text: O'Brien as a literal becomes 'O''Brien'.
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Writes one value specifier (the letter after '%', or '*' for %*s).
bool WriteValue(std::string_view conv, const TFmtArg &arg, std::string &out) {
  using K = TFmtArg::Kind;
  if (conv == "s" || conv == "*s") {
    if (arg.kind() != K::Text) return false;
    out += conv == "s" ? QuoteSQLName(arg.text()) : QuoteSQLLiteral(arg.text());
    return true;
  }
  // Text goes in here as it stands, without quotes or doubling, so it has to be finished SQL
  // already.
  if (conv == "v") {
    switch (arg.kind()) {
      case K::Text: out += arg.text(); break;
      case K::Integer: out += std::to_string(arg.integer()); break;
      case K::Float: out += FormatSQLFloat(arg.number()); break;
      case K::Boolean: out += arg.integer() ? "TRUE" : "FALSE"; break;
    }
    return true;
  }
  if (conv == "i") {
    if (arg.kind() != K::Integer) return false;
    out += std::to_string(arg.integer());
    return true;
  }
  if (conv == "f") {
    // An integer stays exact: a 64-bit key does not fit a double.
    if (arg.kind() == K::Integer) out += std::to_string(arg.integer());
    else if (arg.kind() == K::Float) out += FormatSQLFloat(arg.number());
    else return false;
    return true;
  }
  if (conv == "l") {
    if (arg.kind() != K::Boolean && arg.kind() != K::Integer) return false;
    out += arg.integer() ? "TRUE" : "FALSE";
    return true;
  }
  if (conv == "d") {
    if (arg.kind() == K::Integer) out += FormatSQLDate(static_cast<double>(arg.integer()));
    else if (arg.kind() == K::Float) out += FormatSQLDate(arg.number());
    else return false;
    return true;
  }
  return false;
}

}  // namespace

std::string QuoteSQLName(std::string_view name) { return Quoted(name, '"'); }
std::string QuoteSQLLiteral(std::string_view text) { return Quoted(text, '\''); }

std::string FormatSQLFloat(double value) {
  char buf[64];
  // to_chars ignores the locale, so the decimal separator is a point; at 15 significant digits the
  // sum 0.1 + 0.2 prints as 0.3.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

std::string FormatSQLDate(double date) {
  int y = 0, m = 0, d = 0;
  // floor drops the time of day: 45000.75 is written as day 45000.
  platform::DecodeDate(std::floor(date), y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "{d '%04d-%02d-%02d'}", y, m, d);
  return buf;
}

// An entry is catalog,schema,table with exactly two commas; catalog and schema may be empty. With
// separator "." and the catalog at the start, shop,dbo,orders gives "shop"."dbo"."orders"; with
// "@" and the catalog at the end it gives "dbo"."orders"@"shop".
bool TableReference(std::string_view entry, const TCatalogStyle &style, std::string &out) {
  size_t c1 = entry.find(',');
  if (c1 == std::string_view::npos) return false;
  size_t c2 = entry.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  std::string_view catalog = entry.substr(0, c1);
  std::string_view schema = entry.substr(c1 + 1, c2 - c1 - 1);
  std::string_view table = entry.substr(c2 + 1);
  if (table.empty() || table.find(',') != std::string_view::npos) return false;
  std::string ref;
  if (!catalog.empty() && style.CatalogAtStart) ref += QuoteSQLName(catalog) + style.CatalogSeparator;
  if (!schema.empty()) ref += QuoteSQLName(schema) + ".";
  ref += QuoteSQLName(table);
  if (!catalog.empty() && !style.CatalogAtStart) ref += style.CatalogSeparator + QuoteSQLName(catalog);
  out += ref;
  return true;
}

bool FormatSQL(std::string_view format, const std::vector<TFmtArg> &args, const std::vector<std::string> &tables,
               const TCatalogStyle &style, std::string &out) {
  std::string sql;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      sql += format[i];
      continue;
    }
    // The specifier: '%', the next character, then digits, a 't' after a
    // digit, or an 's' after "%*".
    size_t start = i;
    if (++i >= format.size()) return false;
    while (i + 1 < format.size()) {
      char c = format[i + 1];
      char prev = format[i];
      if (IsDigit(c) || (c == 't' && IsDigit(prev)) || (c == 's' && prev == '*' && i == start + 1)) ++i;
      else break;
    }
    std::string_view conv = format.substr(start + 1, i - start);
    if (conv == "%") {
      sql += '%';
    } else if (conv.size() >= 2 && conv.back() == 't' && IsDigit(conv.front())) {
      // Table numbers count from 1 and do not use up an argument: %2t picks tables[1]. A number
      // too large for int, or one followed by more than the final t, as in %1t2t, fails.
      int n = 0;
      auto digits = conv.substr(0, conv.size() - 1);
      auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return false;
      if (n < 1 || n > static_cast<int>(tables.size())) return false;
      if (!TableReference(tables[n - 1], style, sql)) return false;
    } else {
      // Too few arguments fail; surplus ones are ignored.
      if (next >= args.size()) return false;
      if (!WriteValue(conv, args[next++], sql)) return false;
    }
  }
  out = std::move(sql);
  return true;
}
