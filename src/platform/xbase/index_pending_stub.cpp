// Placeholder for the compound index layer until it is merged into this branch.
#include <cstring>

#include "platform/xbase/cdx_index.h"

namespace xbase {

std::unique_ptr<CdxFile> CdxFile::Open(const std::string &, bool, std::string &err) {
  err = "compound index support is not built yet";
  return nullptr;
}
std::unique_ptr<CdxFile> CdxFile::Create(const std::string &, std::string &err) {
  err = "compound index support is not built yet";
  return nullptr;
}

// Builds an 8-byte key whose order under an unsigned byte-by-byte comparison is the numeric order
// of the values.
std::string EncodeNumericKey(double value) {
  // Turns -0.0 into +0.0, so that both zeros give the same key.
  if (value == 0) value = 0;
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // Positives gain the top bit and negatives are inverted whole: 1.0 (3FF0...) becomes BFF0...,
  // and -1.0 (BFF0...) becomes 400F..., which sorts below it.
  bits = (bits & (1ull << 63)) ? ~bits : bits | (1ull << 63);
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bits >> (56 - 8 * i));
  return out;
}
double DecodeNumericKey(std::string_view key) {
  uint64_t bits = 0;
  for (int i = 0; i < 8 && i < static_cast<int>(key.size()); ++i)
    bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  // A set top bit marks a value that was not negative.
  bits = (bits & (1ull << 63)) ? bits & ~(1ull << 63) : ~bits;
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
std::string EncodeDateKey(int64_t julianDay) { return EncodeNumericKey(static_cast<double>(julianDay)); }
std::string EncodeCharKey(std::string_view bytes, uint16_t keyLen) {
  // Cuts a longer key; the resize pads a shorter one with blanks.
  std::string out(bytes.substr(0, keyLen));
  out.resize(keyLen, ' ');
  return out;
}

}  // namespace xbase
