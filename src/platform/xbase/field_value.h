#pragma once
// Reading and writing one field of a record buffer, by field type. Text here is
// in the table's bytes; the caller converts at the edge.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/dbf_file.h"

namespace xbase {

std::string_view RawField(const Field4 &f, const std::string &rec);

// The field as fetch gives it: C without trailing blanks, N/F trimmed, L "T"/"F"/"",
// D "yyyymmdd" or "", binary numbers in decimal.
std::string FieldText(const Field4 &f, const std::string &rec);
double FieldNumber(const Field4 &f, const std::string &rec);  // blank gives 0
int64_t FieldJdn(const Field4 &f, const std::string &rec);    // D/T; blank gives 0
bool FieldLogical(const Field4 &f, const std::string &rec);

// Writers: false (err set) when the value does not fit; the buffer is then unchanged.
bool StoreText(const Field4 &f, std::string &rec, std::string_view bytes, std::string &err);
bool StoreNumber(const Field4 &f, std::string &rec, double value, std::string &err);
bool StoreLogical(const Field4 &f, std::string &rec, bool value, std::string &err);
bool StoreJdn(const Field4 &f, std::string &rec, int64_t jdn, std::string &err);

// Numbers in files are written and read with '.', whatever the locale.
bool FormatFixed(double value, int width, int decimals, std::string &out);  // right-aligned
double ParseNumberPrefix(std::string_view text);  // C-like prefix; 0 when none
int32_t TruncateToInt32(double value);

}  // namespace xbase
