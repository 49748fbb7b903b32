// Stand-in for the platform base until it lands in this branch; removed then.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/text_codepage.h"

namespace platform {
namespace {
// Code points for the bytes 0x80 to 0x9F, indexed by byte - 0x80. Bytes without a character of
// their own, such as 0x81, stand for themselves, so they survive the way to UTF-8 and back.
const char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                            0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
// Three bytes are the longest form needed, as no code point passed in exceeds 0xFFFF. 0x20AC gives
// E2 82 AC.
void PutUtf8(std::string &out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) PutUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  return out;
}

std::string Utf8ToCp1252(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = c;
    size_t n = 1;
    if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size()) cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F), n = 2;
    else if (c >= 0xE0 && c < 0xF0 && i + 2 < s.size())
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), n = 3;
    else if (c >= 0x80) {
      // A byte that starts no complete two- or three-byte sequence is copied as it stands, and
      // reading resumes at the next byte.
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    i += n;
    // In these two ranges the code point equals the byte. The gap, 0x80 to 0x9F, goes through the
    // table like everything above 0xFF.
    if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
      out += static_cast<char>(cp);
      continue;
    }
    // Stays '?' when the table has no entry for the character.
    char b = '?';
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == cp) b = static_cast<char>(0x80 + k);
    out += b;
  }
  return out;
}

std::string UpperCp1252Bytes(std::string_view bytes) {
  std::string s(bytes);
  for (char &ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    // The three letter ranges lie at different distances from their capitals: 32 for a-z and
    // 0xE0-0xFE, 16 for 0x9A, 0x9C and 0x9E, while 0xFF goes to 0x9F. 0xF7 is the division sign
    // and must stay.
    if (c >= 'a' && c <= 'z') ch = static_cast<char>(c - 32);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) ch = static_cast<char>(c - 32);
    else if (c == 0x9A || c == 0x9C || c == 0x9E) ch = static_cast<char>(c - 16);
    else if (c == 0xFF) ch = static_cast<char>(0x9F);
  }
  return s;
}

std::string UpperCp1252(std::string_view utf8) { return Cp1252ToUtf8(UpperCp1252Bytes(Utf8ToCp1252(utf8))); }

void Log(LogLevel, std::string_view text) { std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data()); }

// Walks the path one component at a time and takes each name as the disk spells it, ignoring ASCII
// case. Repeated and trailing slashes vanish.
std::string ResolveHostPath(std::string_view hostPath) {
  std::string p(hostPath);
  for (char &c : p)
    if (c == '\\') c = '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t e = p.find('/', start);
    if (e == std::string::npos) e = p.size();
    if (e > start) parts.push_back(p.substr(start, e - start));
    start = e + 1;
  }
  std::string cur = (!p.empty() && p[0] == '/') ? "" : ".";
  std::string out = (!p.empty() && p[0] == '/') ? "" : "";
  bool first = true;
  for (auto &part : parts) {
    std::string dir = cur.empty() ? "/" : cur;
    std::string name = part;
    struct stat st;
    std::string exact = (cur.empty() ? "" : cur) + "/" + part;
    // An exact match wins; the directory is scanned only without one. A name found neither way is
    // kept as given, so the path of a file yet to be created still comes out.
    if (stat(exact.c_str(), &st) != 0) {
      if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
          if (strcasecmp(e->d_name, part.c_str()) == 0) {
            name = e->d_name;
            break;
          }
        closedir(d);
      }
    }
    cur = (cur.empty() ? "" : cur) + "/" + name;
    // Keeps the "." used for the lookups out of a relative result.
    if (first && p[0] != '/') out = name;
    else out += "/" + name;
    first = false;
  }
  if (!p.empty() && p[0] == '/' && out.empty()) out = "/";
  return out;
}

std::string ResolveTablePath(std::string_view hostPath) {
  std::string p = ResolveHostPath(hostPath);
  size_t slash = p.rfind('/');
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  // Resolving again matches the added extension too: "cust" finds cust.dbf.
  if (last.find('.') == std::string::npos) return ResolveHostPath(p + ".DBF");
  return p;
}

}  // namespace platform
