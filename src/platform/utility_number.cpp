/*
 * Parses, rounds and formats numbers independently of the locale. The rounding functions pass
 * their input through RemoveNoise first, so that the last binary digits of a computed amount
 * cannot tip the result, and those returning int32_t finish in ClampToInt32, which saturates at
 * the limits.
 */
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/utility.h"

namespace util {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  return s;
}

int32_t ClampToInt32(double x) {
  // Converting a NaN or an out-of-range double to an integer is undefined, so both are settled
  // before the cast.
  if (std::isnan(x)) return 0;
  if (x >= double(INT32_MAX)) return INT32_MAX;
  if (x <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(x);
}

}  // namespace

int32_t atoi(std::string_view s) {
  s = SkipSpace(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Stopping just past 2147483648 keeps value far from the int64_t limit however many digits
    // follow, yet still lets -2147483648 through exactly.
    if (value > int64_t(INT32_MAX) + 1) break;  // out of range: clamped below
  }
  if (negative) value = -value;
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

double atod(std::string_view s) {
  s = SkipSpace(s);
  bool negative = false;
  // from_chars accepts no leading '+', so the sign is taken off by hand.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Only a number: no "inf" or "nan" from stray text.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return 0;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // A number beyond the range of double, such as "1e999", ends here as 0; text after a valid
  // number is ignored.
  if (ec != std::errc()) return 0;
  return negative ? -value : value;
}

// Twelve significant digits hold every amount and weight the system computes;
// what lies beyond them is the noise of binary arithmetic.
double RemoveNoise(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 12);
  double clean = x;
  std::from_chars(buf, res.ptr, clean, std::chars_format::general);
  return clean;
}

int32_t RoundUp(double x) { return ClampToInt32(std::ceil(RemoveNoise(x))); }

// Halves go upward, not away from zero: 2.5 gives 3, -2.5 gives -2.
int32_t MathamaticalRound(double x) { return ClampToInt32(std::floor(RemoveNoise(x) + 0.5)); }

double RoundUpToCent(double amount) { return RoundUpToStep(amount, 0.01); }

double RoundUpToStep(double x, double step) {
  if (!(step > 0) || !std::isfinite(x)) return x;
  // 0.07 / 0.01 comes out slightly above 7, and ceil alone would make that 8 steps. The outer call
  // cleans the product again, as the multiplication brings new noise.
  return RemoveNoise(std::ceil(RemoveNoise(x / step)) * step);
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  decimals = std::clamp(decimals, 0, 15);
  // Large enough for the longest case: 309 digits before the point, 15 after it, the point and a
  // sign.
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return "0";
  std::string out(buf, res.ptr);
  // "-0.00" is no number a file or a statement should see.
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace util
