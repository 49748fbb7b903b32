// Key encodings for compound index tags: the bytes sort by memcmp in the
// order of the values they stand for.
#include "platform/xbase/cdx_index.h"

#include <bit>
#include <cstring>

namespace xbase {

std::string EncodeNumericKey(double value) {
  if (value == 0.0) value = 0.0;  // -0 sorts with +0
  uint64_t bits = std::bit_cast<uint64_t>(value);
  // Positive numbers: set the sign bit; negative ones: invert everything,
  // so that larger magnitudes sort lower.
  bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bits >> (56 - 8 * i));
  return out;
}

double DecodeNumericKey(std::string_view key) {
  if (key.size() < 8) return 0.0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  bits = (bits & 0x8000000000000000ull) ? (bits & ~0x8000000000000000ull) : ~bits;
  return std::bit_cast<double>(bits);
}

std::string EncodeDateKey(int64_t julianDay) { return EncodeNumericKey(static_cast<double>(julianDay)); }

std::string EncodeCharKey(std::string_view bytes, uint16_t keyLen) {
  std::string out(bytes.substr(0, keyLen));
  out.resize(keyLen, ' ');
  return out;
}

}  // namespace xbase
