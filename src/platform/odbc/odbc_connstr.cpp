/*
 * Builds connection strings from separate values or from a file data source, and tells the
 * database kind from words in a driver text. Both builders pass values through QuoteConnValue,
 * except that the file reader leaves alone those already braced.
 */
#include "platform/odbc/odbc_connstr.h"

#include <algorithm>
#include <cctype>

#include "platform/ini_file.h"
#include "platform/utility.h"

std::string QuoteConnValue(std::string_view value, bool braced) {
  if (!braced && value.find_first_of(";{}=") == std::string_view::npos) return std::string(value);
  // As an example, a;b}c becomes {a;b}}c}: the doubled brace keeps the value from ending early.
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

void AddConnPair(std::string &connStr, std::string_view key, std::string_view value) {
  if (value.empty()) return;
  if (!connStr.empty()) connStr += ';';
  connStr += key;
  connStr += '=';
  connStr += QuoteConnValue(value);
}

std::string ReadFileDSNString(const std::string &path) {
  platform::TIniFile ini(path);
  std::string out;
  // Braces are forced only on a DRIVER value with a space: SQL Server becomes {SQL Server}.
  for (const auto &[key, value] : ini.ReadSectionValues("ODBC")) {
    if (!out.empty()) out += ';';
    out += key;
    out += '=';
    // A value the file already braces is taken as written.
    if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
      out += value;
    else
      out += QuoteConnValue(value, util::SameText(key, "DRIVER") && value.find(' ') != std::string::npos);
  }
  return out;
}

uint8_t DatabaseKindOf(std::string_view text) {
  // The first match in table order wins, so a text with both "codebase" and "dbf" gives
  // kDbCodeBase.
  static const struct {
    const char *word;
    uint8_t kind;
  } kWords[] = {{"oracle", kDbOracle},         {"firebird", kDbFirebird},  {"mysql", kDbMySQL},
                {"sql server", kDbSQLServer},  {"sql native client", kDbSQLServer},
                {"codebase", kDbCodeBase},     {"foxpro", kDbFoxPro},       {"dbf", kDbFoxPro},
                {"access", kDbAccess},         {"excel", kDbExcel}};
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto &w : kWords)
    if (lower.find(w.word) != std::string::npos) return w.kind;
  return kDbNone;
}
