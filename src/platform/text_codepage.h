#pragma once
// Text inside the program is UTF-8; the host's files are Windows-1252.
// Conversion happens only at the file edge, and every byte round-trips.
#include <string>
#include <string_view>

namespace platform {

// Every byte maps to one code point; the five bytes Windows-1252 leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) map to U+0081 .. U+009D as Windows does.
std::string Cp1252ToUtf8(std::string_view bytes);

// The inverse. A code point Windows-1252 cannot hold becomes '?'; invalid
// UTF-8 bytes are taken as Windows-1252 bytes so that nothing is dropped.
std::string Utf8ToCp1252(std::string_view utf8);

// Upper case of UTF-8 text by the Windows-1252 letters (a-z, and the accented
// letters of the upper half: e.g. "é" -> "É", "ÿ" -> "Ÿ"); other text unchanged.
std::string UpperCp1252(std::string_view utf8);

// The same on raw Windows-1252 bytes.
std::string UpperCp1252Bytes(std::string_view bytes);

}  // namespace platform
