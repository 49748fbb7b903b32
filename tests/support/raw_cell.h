#pragma once
// Writes the bytes of one cell of a table file as another program may have
// left them ("*********" for a number too wide, stray text), past the engine.
// Answers the bytes that were there ("" when the record or field is missing).
#include <cstdint>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

inline std::string PokeCell(const std::string &dbfPath, long recno, const std::string &field,
                            const std::string &bytes) {
  std::string file = ReadFile(dbfPath);
  auto u16 = [&file](size_t at) { return size_t(uint8_t(file[at])) | size_t(uint8_t(file[at + 1])) << 8; };
  if (file.size() < 32 || recno < 1) return "";
  const size_t headerLength = u16(8), recordLength = u16(10);
  size_t offset = 1;  // the deleted mark
  for (size_t d = 32; d + 32 <= headerLength && file[d] != '\x0D'; d += 32) {
    const std::string name = file.substr(d, 11).c_str();
    const size_t length = uint8_t(file[d + 16]);
    if (name == field) {
      const size_t at = headerLength + size_t(recno - 1) * recordLength + offset;
      if (at + length > file.size()) return "";
      const std::string old = file.substr(at, length);
      // Right-aligned, as numbers are stored.
      const std::string cell = bytes.size() >= length ? bytes.substr(0, length)
                                                      : std::string(length - bytes.size(), ' ') + bytes;
      file.replace(at, length, cell);
      std::ofstream(dbfPath, std::ios::binary | std::ios::trunc) << file;
      return old;
    }
    offset += length;
  }
  return "";
}
