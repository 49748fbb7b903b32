#pragma once
// Column kinds and the text forms values are read in.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dates.h"

// Kinds of result columns.
enum : uint8_t {
  kColOther = 0, kColString = 1, kColInteger = 2, kColFloat = 3, kColBoolean = 4,
  kColDate = 5, kColTime = 6, kColTimestamp = 7, kColMemo = 8
};

// The kind of an SQL type code; keepSize tells whether the display size stays
// (false means the size becomes 0).
uint8_t ColumnKindOfSQLType(int sqlType, bool &keepSize);

std::string PCharToTrimmedStr(const char *text);
// The third blank-separated word, upper-cased ("" when there is none).
std::string ThirdWordOf(std::string_view text);

// "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss" by character position;
// an impossible date or time gives 0.
TDateTime ParseDate(std::string_view text);
TDateTime ParseTime(std::string_view text);
TDateTime ParseTimestamp(std::string_view text);

// Column text as numbers; false when the text is none. An integer read of a
// decimal text takes its whole part.
bool TextToInteger(std::string_view text, int64_t &out);
bool TextToFloat(std::string_view text, double &out);
