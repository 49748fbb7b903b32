/*
 * Converts table bytes to UTF-8 and back, and changes their letter case, according to the table's
 * code-page byte. Pure ASCII text is returned as it is; otherwise a mark with an iconv name goes
 * through Convert, and every other mark falls back to the platform's Windows-1252 routines. The
 * case functions branch on the same lookup, so a mark added there changes both conversion and
 * casing. The remaining functions pass log lines and table paths on to the platform layer.
 */
#include "platform/xbase/xb_text.h"

#include <iconv.h>

#include <cctype>
#include <cstring>

#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/text_codepage.h"

namespace xbase {
namespace {

// iconv names of the code-page marks other than Windows-1252.
const char *IconvName(uint8_t cp) {
  switch (cp) {
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x64: return "CP852";
    case 0x65: return "CP866";
    case 0x66: return "CP865";
    case 0x67: return "CP861";
    case 0x6A: return "CP737";
    case 0x6B: return "CP857";
    case 0x7D: return "CP1255";
    case 0x7E: return "CP1256";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0xCA: return "CP1254";
    case 0xCB: return "CP1253";
    default: return nullptr;  // 0x00, 0x03 and unknown marks: the host's Windows-1252
  }
}

bool IsAscii(std::string_view s) {
  // Eight bytes at a time: every field read asks.
  size_t i = 0;
  for (uint64_t word; i + 8 <= s.size(); i += 8) {
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Converts with iconv; a byte that does not convert becomes '?'.
std::string Convert(std::string_view in, const char *from, const char *to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  // Four output bytes per input byte are enough: a character of a single-byte page needs at most
  // three in UTF-8, and the other direction never grows.
  out.resize(in.size() * 4 + 4);
  char *src = const_cast<char *>(in.data());
  size_t srcLeft = in.size();
  char *dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    // iconv advances src and dst even when it fails, so after an error the loop resumes at the
    // offending byte with the earlier output kept.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    // Skip one undecodable input unit (a whole UTF-8 sequence when reading UTF-8).
    size_t skip = 1;
    if (std::string_view(from) == "UTF-8") {
      unsigned char c = static_cast<unsigned char>(*src);
      // The lead byte gives the sequence length, so a euro sign (E2 82 AC) that the target page
      // lacks becomes one '?' and not three. A sequence cut off at the end is clipped to what
      // remains.
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (skip > srcLeft) skip = srcLeft;
    }
    src += skip;
    srcLeft -= skip;
    if (dstLeft > 0) {
      *dst++ = '?';
      --dstLeft;
    }
  }
  out.resize(out.size() - dstLeft);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string FileToUtf8(std::string_view bytes, uint8_t codePage) {
  if (IsAscii(bytes)) return std::string(bytes);
  if (const char *name = IconvName(codePage)) return Convert(bytes, name, "UTF-8");
  return platform::Cp1252ToUtf8(bytes);
}

std::string FileToUtf8(std::string &&bytes, uint8_t codePage) {
  if (IsAscii(bytes)) return std::move(bytes);
  return FileToUtf8(std::string_view(bytes), codePage);
}

std::string Utf8ToFile(std::string_view utf8, uint8_t codePage) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (const char *name = IconvName(codePage)) return Convert(utf8, "UTF-8", name);
  return platform::Utf8ToCp1252(utf8);
}

std::string UpperBytes(std::string_view bytes, uint8_t codePage) {
  if (IconvName(codePage) == nullptr) return platform::UpperCp1252Bytes(bytes);
  // For pages with an iconv name only a to z are raised; every other byte, accented letters
  // included, stays as it is.
  std::string s(bytes);
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string LowerBytes(std::string_view bytes, uint8_t codePage) {
  std::string s(bytes);
  const bool ansi = IconvName(codePage) == nullptr;
  for (char &ch : s) {
    // Plain char may be signed, in which case 0xC9 would be negative and miss the range tests; as
    // unsigned it becomes 0xE9.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') ch = static_cast<char>(c - 'A' + 'a');
    // Windows-1252 upper-half capitals (except the multiplication sign).
    else if (ansi && c >= 0xC0 && c <= 0xDE && c != 0xD7) ch = static_cast<char>(c + 0x20);
    else if (ansi && (c == 0x8A || c == 0x8C || c == 0x8E)) ch = static_cast<char>(c + 0x10);
    else if (ansi && c == 0x9F) ch = static_cast<char>(0xFF);
  }
  return s;
}

void LogEngineError(std::string_view text) { platform::LogError(text); }
void LogEngineNote(std::string_view text) { platform::LogWarning(text); }

std::string ResolveTableFile(std::string_view hostPath) { return platform::ResolveTablePath(hostPath); }

}  // namespace xbase
