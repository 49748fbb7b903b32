#pragma once
// Every setting the settings object binds, as data: file, section, key, kind
// and default. Section and key names match without regard to case; each
// (section, key) pair stands here once.
#include <cstddef>
#include <span>

enum class SettingFile {
  Host,    // TOLVARIN.INI of the program folder
  System,  // TVSystem.ini of the data directory
  Rating,  // a field of the first record of a rating-directory table; Section = table name
};

enum class SettingKind {
  Boolean,
  Integer,
  Code,             // small integer read into a byte, default 0
  ResellerPOSCode,  // a code whose setter writes the file at once
  RateSource,       // code 0..2 with the rate-file check
  String,
  Date,             // "yyyymmdd"
  Number,           // 64-bit float from a table field
  StringList,       // bound only
  Encrypted,        // bound only, never read
  BoundOnly,        // a host key this system never reads; readable as a string
};

// Defaults are text: "true"/"false", decimal integers, strings as they stand,
// and two computed defaults.
inline constexpr const char *kDefaultToday = "@today";          // today's date at start
inline constexpr const char *kDefaultPrintType = "@print-type";  // 3 when "Mode" is 0, else 1

struct SettingRow {
  SettingFile File;
  const char *Section;
  const char *Key;
  SettingKind Kind;
  const char *Default;
};

// The whole catalogue, in binding order.
std::span<const SettingRow> SettingsCatalogue();

// The row of a section and key, or null.
const SettingRow *FindSettingRow(const char *section, const char *key);

