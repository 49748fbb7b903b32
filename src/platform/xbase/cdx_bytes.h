/*
 * Reads and writes 16- and 32-bit integers byte by byte, so the result depends neither on the
 * machine's byte order nor on the alignment of the pointer. The caller must supply two or four
 * accessible bytes, as nothing is checked here.
 */
#pragma once
// Integers in index pages: little-endian, except the big-endian fields of
// interior entries and the header's update counter.
#include <cstdint>

namespace xbase::cdx {

inline uint16_t Get16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const unsigned char *p) {
  // Each byte is widened to unsigned first: as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline uint32_t Get32BE(const unsigned char *p) {
  return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[0]) << 24;
}
inline void Put16(unsigned char *p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void Put32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void Put32BE(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

}  // namespace xbase::cdx
