#include <algorithm>
#include <vector>

#include "platform/utility.h"

namespace util {
namespace {

// Blanks as the trimming routines see them: space and the control characters.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Text is UTF-8: counts and cuts go by characters, never inside one.
size_t CharCount(std::string_view s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

// Byte offset where character number n (0-based) starts; size() past the end.
size_t ByteOffsetOfChar(std::string_view s, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsContinuation(s[i])) continue;
    if (chars++ == n) return i;
  }
  return s.size();
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

}  // namespace

std::string SafeDir(std::string_view dir) {
  auto isSep = [](char c) { return c == '\\' || c == '/'; };
  size_t end = dir.size();
  while (end > 0 && isSep(dir[end - 1])) --end;
  if (end == 0 && !dir.empty()) return std::string(1, dir.front());  // a bare root stays
  if (end == 2 && dir[1] == ':' && end < dir.size()) return std::string(dir.substr(0, 3));  // "C:\" stays
  return std::string(dir.substr(0, end));
}

std::string CopyLeft(std::string_view s, int count) {
  if (count <= 0) return {};
  return std::string(s.substr(0, ByteOffsetOfChar(s, size_t(count))));
}

std::string CopyRight(std::string_view s, int count) {
  if (count <= 0) return {};
  const size_t chars = CharCount(s);
  if (size_t(count) >= chars) return std::string(s);
  return std::string(s.substr(ByteOffsetOfChar(s, chars - size_t(count))));
}

std::string RTrim(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string LTrim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return std::string(s);
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string DeSpace(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!IsBlank(c)) out += c;
  return out;
}

std::string NumOnly(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string lPad(std::string_view s, int width, char pad) {
  const size_t chars = CharCount(s);
  if (width <= 0 || size_t(width) <= chars) return std::string(s);
  return std::string(size_t(width) - chars, pad) + std::string(s);
}

std::string IntToStrPadL(int64_t value, int width) {
  // The sign goes before the zeros: -5 to width 4 is "-005".
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
  const std::string digits = std::to_string(magnitude);
  return negative ? "-" + lPad(digits, width > 0 ? width - 1 : 0, '0') : lPad(digits, width, '0');
}

// The letters and digits of the text, read as one number in base 36 (0-9 then
// A-Z, either case), written in base 26 with the letters A (0) to Z (25). Each
// leading zero digit gives one leading "A", so texts that differ only in
// leading zeros stay apart; two texts give the same result only when their
// letters and digits are the same. Other characters (blanks, dashes) are
// passed over; a text without letters or digits gives "".
// "7K12" -> base 36 value 352,550 -> "UBNQ".
std::string Base26(std::string_view text) {
  std::vector<int> digits;  // base 36, most significant first
  for (char c : text) {
    const char u = Upper(c);
    if (u >= '0' && u <= '9') digits.push_back(u - '0');
    else if (u >= 'A' && u <= 'Z') digits.push_back(u - 'A' + 10);
  }
  std::string out;
  size_t first = 0;
  while (first < digits.size() && digits[first] == 0) {
    out += 'A';
    ++first;
  }
  digits.erase(digits.begin(), digits.begin() + long(first));
  std::string low;  // base 26 digits, least significant first
  while (!digits.empty()) {
    // One long division by 26.
    std::vector<int> quotient;
    int remainder = 0;
    for (int d : digits) {
      const int cur = remainder * 36 + d;
      if (!quotient.empty() || cur / 26 != 0) quotient.push_back(cur / 26);
      remainder = cur % 26;
    }
    low += char('A' + remainder);
    digits.swap(quotient);
  }
  out.append(low.rbegin(), low.rend());
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = Upper(c);
  return out;
}

}  // namespace util
