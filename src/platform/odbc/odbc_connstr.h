#pragma once
// Connection strings: key=value pairs joined by ';'.
#include <cstdint>
#include <string>
#include <string_view>

// A value as a connection string carries it: wrapped in braces, each '}'
// doubled, when it holds ';', '{', '}' or '=' (or always when braced is set),
// so that no value can add keys of its own.
std::string QuoteConnValue(std::string_view value, bool braced = false);

// Appends key=value (after a ';' unless connStr is empty) when value is not empty.
void AddConnPair(std::string &connStr, std::string_view key, std::string_view value);

// The [ODBC] section of a file data source as a connection string, keys in
// file order; "" when the file has no such section.
std::string ReadFileDSNString(const std::string &path);

// Database kinds a driver text reveals.
enum : uint8_t {
  kDbNone = 0, kDbOracle = 1, kDbMySQL = 2, kDbFoxPro = 3, kDbFirebird = 4,
  kDbAccess = 5, kDbExcel = 6, kDbSQLServer = 7, kDbCodeBase = 8
};
// The kind named by a driver text, or kDbNone when none matches.
uint8_t DatabaseKindOf(std::string_view text);
