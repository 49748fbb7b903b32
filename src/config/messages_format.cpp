/*
 * Fills the placeholders of a message text with typed values. FormatMessageText copies ordinary
 * characters and passes a '%' that is not doubled to ParsePlaceholder, which reads alignment,
 * width, precision and kind; Render then turns the next value into text, and padding comes last.
 * When either step fails, the original characters stay in the output, so a bad text still gives a
 * result.
 */
#include "config/messages_format.h"

#include <cmath>
#include <cstdio>


namespace {

// Widths beyond this come only from damaged or hostile table text.
constexpr int kMaxWidth = 256;
// FixedText's buffer relies on this limit; raising it means checking that size again.
constexpr int kMaxPrecision = 20;

// May be partly filled when ParsePlaceholder returns false, so read it after a true result only.
struct Placeholder {
  bool leftAlign = false;
  int width = 0;
  // -1 means that none was given, which differs from an explicit 0.
  int precision = -1;
  char kind = 0;
  size_t end = 0;  // index just past the placeholder
};

// Parses "%[-][width][.precision]kind" at text[pos] == '%'. False when it is
// not a placeholder this formatter understands.
bool ParsePlaceholder(std::string_view text, size_t pos, Placeholder &ph) {
  size_t i = pos + 1;
  if (i < text.size() && text[i] == '-') {
    ph.leftAlign = true;
    ++i;
  }
  // Reads digits at i and moves past them. Without digits, out keeps its value, so "%d" leaves the
  // width at 0.
  auto readNumber = [&](int limit, int &out) {
    size_t start = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      // Checked after every digit, so a long run of digits stops here before value can overflow.
      if (value > limit) return false;
      ++i;
    }
    out = i > start ? static_cast<int>(value) : out;
    return true;
  };
  if (!readNumber(kMaxWidth, ph.width)) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    // A point without digits means precision 0, so "%.f" prints no decimals.
    ph.precision = 0;
    if (!readNumber(kMaxPrecision, ph.precision)) return false;
  }
  if (i >= text.size()) return false;
  char k = text[i];
  if (k != 's' && k != 'd' && k != 'f' && k != 'm') return false;
  ph.kind = k;
  ph.end = i + 1;
  return true;
}

std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return std::to_string(value);
  // The largest double has 309 digits before the point; with a sign, the point, 20 decimals and
  // the terminator that still fits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string MoneyText(double value, int decimals) {
  std::string digits = FixedText(std::fabs(value), decimals);
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string grouped;
  // A comma goes in where the digits left are a multiple of three: "1234567" gets one before index
  // 1 and index 4, giving "1,234,567".
  for (size_t n = 0; n < whole.size(); ++n) {
    if (n > 0 && (whole.size() - n) % 3 == 0) grouped += ',';
    grouped += whole[n];
  }
  // The sign depends on the rounded digits, so -0.001 with two decimals gives "$0.00" and not
  // "-$0.00".
  std::string out = value < 0 && digits.find_first_not_of("0.") != std::string::npos ? "-$" : "$";
  out += grouped;
  if (point != std::string::npos) out += digits.substr(point);
  return out;
}

// The value for one placeholder, or false when the argument does not fit it.
bool Render(const Placeholder &ph, const MessageArg &arg, std::string &out) {
  switch (ph.kind) {
    case 's':
      if (!std::holds_alternative<std::string>(arg)) return false;
      out = std::get<std::string>(arg);
      if (ph.precision >= 0 && out.size() > static_cast<size_t>(ph.precision)) {
        size_t cut = ph.precision;
        // Never inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
      }
      return true;
    case 'd': {
      if (!std::holds_alternative<int64_t>(arg)) return false;
      int64_t v = std::get<int64_t>(arg);
      // The magnitude as unsigned, so that the most negative value has one too.
      uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
      std::string digits = std::to_string(magnitude);
      // For an integer the precision is a least number of digits, sign not counted: -7 with "%.3d"
      // gives "-007". The test for > 0 keeps -1 from being converted to a huge unsigned size.
      if (ph.precision > 0 && digits.size() < static_cast<size_t>(ph.precision))
        digits.insert(0, ph.precision - digits.size(), '0');
      out = (v < 0 ? "-" : "") + digits;
      return true;
    }
    case 'f':
    case 'm': {
      double v;
      if (std::holds_alternative<double>(arg))
        v = std::get<double>(arg);
      else if (std::holds_alternative<int64_t>(arg))
        v = static_cast<double>(std::get<int64_t>(arg));
      else
        return false;
      // Money defaults to two decimals, plain numbers to six.
      int decimals = ph.precision >= 0 ? ph.precision : (ph.kind == 'm' ? 2 : 6);
      out = ph.kind == 'm' ? MoneyText(v, decimals) : FixedText(v, decimals);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string FormatMessageText(std::string_view text, std::span<const MessageArg> values) {
  size_t next = 0;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    Placeholder ph;
    if (!ParsePlaceholder(text, i, ph)) {
      // Copies just the '%'; the characters after it are then read as ordinary text, so "5% off"
      // comes out unchanged.
      out += text[i++];
      continue;
    }
    std::string value;
    // Each placeholder takes the next value, so a mismatch does not shift the rest.
    bool filled = next < values.size() && Render(ph, values[next], value);
    if (next < values.size()) ++next;
    if (!filled) {
      // The placeholder is put back as written, without padding.
      out.append(text.substr(i, ph.end - i));
    } else {
      // Compared before subtracting, because the unsigned difference would wrap: 7 bytes in width
      // 5 give no padding and are not cut.
      size_t pad = value.size() < static_cast<size_t>(ph.width) ? ph.width - value.size() : 0;
      if (!ph.leftAlign) out.append(pad, ' ');
      out += value;
      if (ph.leftAlign) out.append(pad, ' ');
    }
    i = ph.end;
  }
  return out;
}
