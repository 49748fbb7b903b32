/*
 * Converts the bytes of one field in a record buffer to text, number, date or logical and back,
 * choosing the conversion by the field's type letter. Readers take their bytes through RawField,
 * which yields an empty view for a field that runs past the buffer, and they turn that into a
 * blank or zero result. StoreText parses its input and, for types other than plain text, passes
 * the value on to StoreNumber, StoreLogical or StoreJdn, which check it before they write. Dates
 * pass between these functions as day numbers, with 0 for blank. Binary values are copied in the
 * host's byte order, and no state is kept between calls.
 */
#include "platform/xbase/field_value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/xbase/xb_date.h"

namespace xbase {
namespace {

// Strips zero bytes as well as blanks, at both ends; tabs stay.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Copies through memcpy because a field can start at an unaligned address. The caller makes sure
// that four bytes are there.
int32_t Le32s(const char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

std::string DoubleText(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// The view points into rec, so it is valid only until rec is changed or destroyed.
std::string_view RawField(const Field4 &f, const std::string &rec) {
  if (f.offset + f.length > rec.size()) return {};
  return std::string_view(rec).substr(f.offset, f.length);
}

// Writes out only on success, and then with exactly width characters: 3.14159 with width 6 and 2
// decimals gives two blanks and 3.14. NaN, infinity and text that is too long return false.
bool FormatFixed(double value, int width, int decimals, std::string &out) {
  if (!std::isfinite(value)) return false;
  // Halves round away from zero, as dBASE does (to_chars alone rounds to even).
  if (std::fabs(value) < 1e15 && decimals >= 0 && decimals <= 15) {
    // For 0.125 with 2 decimals, scaled is 12.5 and rounded 13, so the value becomes 0.13, where
    // to_chars alone would give 0.12. Values that are not at a half are left for to_chars to
    // round.
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double rounded = std::round(scaled);
    // Only a true half (within the noise of the multiplication) moves.
    if (std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) < 1e-9) value = rounded / scale;
  }
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return false;
  std::string s(buf, r.ptr);
  // Done before the width test, so a sign that is dropped does not cost a column: -0.001 with 2
  // decimals becomes 0.00 and fits width 4.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);  // no "-0.00"
  if (static_cast<int>(s.size()) > width) return false;
  out.assign(static_cast<size_t>(width) - s.size(), ' ');
  out += s;
  return true;
}

// Skips leading blanks and a plus sign, which from_chars does not accept, and ignores what follows
// the number: " +12.5 kg" gives 12.5. The fixed format knows no exponent, so 1e5 reads as 1. Text
// without a number, or one out of range, gives 0.
double ParseNumberPrefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  text.remove_prefix(i);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc()) return 0;
  return v;
}

// Drops the fraction (-2.9 gives -2) and clamps to the int32 limits, since casting a double
// outside them is undefined. NaN fails v == v and gives 0.
int32_t TruncateToInt32(double v) {
  if (!(v == v)) return 0;
  v = std::trunc(v);
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

std::string FieldText(const Field4 &f, const std::string &rec) {
  std::string_view raw = RawField(f, rec);
  switch (f.type) {
    case 'N': case 'F':
      return std::string(Trim(raw));
    case 'L': {
      char c = raw.empty() ? ' ' : raw[0];
      // strchr also matches the terminator of its list, so the test on c keeps a zero byte from
      // reading as "T".
      if (std::strchr("TtYy", c) && c) return "T";
      if (std::strchr("FfNn", c) && c) return "F";
      return "";
    }
    case 'D': {
      int64_t jdn;
      return ParseYmd(raw, jdn) ? std::string(raw) : std::string();
    }
    case 'I':
      return raw.size() == 4 ? std::to_string(Le32s(raw.data())) : std::string();
    case 'B': {
      if (raw.size() != 8) return "";
      double v;
      std::memcpy(&v, raw.data(), 8);
      // With declared decimals the text has that fixed number of places; otherwise the shortest
      // exact form is used.
      if (f.decimals > 0 && std::isfinite(v)) {
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, f.decimals);
        return std::string(buf, r.ptr);
      }
      return DoubleText(v);
    }
    case 'Y': {
      if (raw.size() != 8) return "";
      int64_t v;
      std::memcpy(&v, raw.data(), 8);
      char buf[64];
      // Currency is an integer count of ten-thousandths: 123456 gives 12.3456.
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v) / 10000.0, std::chars_format::fixed, 4);
      return std::string(buf, r.ptr);
    }
    case 'T': {
      if (raw.size() != 8) return "";
      // The first four bytes hold the day; the other four are not read, so the text carries the
      // date alone.
      int64_t jdn = Le32s(raw.data());
      return jdn > 0 ? FormatYmd(jdn) : std::string();
    }
    default: {
      std::string_view s = raw;
      while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
      return std::string(s);
    }
  }
}

// Gives 0 where there is no usable number, including a non-finite double. Dates yield their day
// number, and text is read by its numeric prefix.
double FieldNumber(const Field4 &f, const std::string &rec) {
  std::string_view raw = RawField(f, rec);
  switch (f.type) {
    case 'I':
      return raw.size() == 4 ? Le32s(raw.data()) : 0;
    case 'B': {
      if (raw.size() != 8) return 0;
      double v;
      std::memcpy(&v, raw.data(), 8);
      return std::isfinite(v) ? v : 0;
    }
    case 'Y': {
      if (raw.size() != 8) return 0;
      int64_t v;
      std::memcpy(&v, raw.data(), 8);
      return static_cast<double>(v) / 10000.0;
    }
    case 'L':
      return FieldLogical(f, rec) ? 1 : 0;
    case 'D': case 'T':
      return static_cast<double>(FieldJdn(f, rec));
    default:
      return ParseNumberPrefix(raw);
  }
}

int64_t FieldJdn(const Field4 &f, const std::string &rec) {
  std::string_view raw = RawField(f, rec);
  int64_t jdn = 0;
  // A negative stored day becomes 0, the same result as a blank.
  if (f.type == 'T') return raw.size() == 8 ? std::max<int32_t>(0, Le32s(raw.data())) : 0;
  if (ParseYmd(Trim(raw), jdn)) return jdn;
  return 0;
}

bool FieldLogical(const Field4 &f, const std::string &rec) {
  std::string_view raw = RawField(f, rec);
  if (raw.empty()) return false;
  // Trims first, so a T after blanks still counts. Anything but T or Y in either case is false,
  // blanks included.
  char c = Trim(raw).empty() ? ' ' : Trim(raw)[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

bool StoreText(const Field4 &f, std::string &rec, std::string_view bytes, std::string &err) {
  if (f.offset + f.length > rec.size()) return false;
  switch (f.type) {
    case 'N': case 'F': {
      std::string_view t = Trim(bytes);
      // Blank input is stored as blanks, not as 0, so an empty number stays distinct from zero in
      // the file.
      if (t.empty()) {
        rec.replace(f.offset, f.length, std::string(f.length, ' '));
        return true;
      }
      double value = 0;
      std::string_view digits = t[0] == '+' ? t.substr(1) : t;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
      // The whole text must be a number: 12x is refused here, whereas the binary types below go
      // through ParseNumberPrefix and would store 12.
      if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        err = "\"" + std::string(t) + "\" is not a number for " + f.name;
        return false;
      }
      // Written with the field's decimals, as a number write would be.
      return StoreNumber(f, rec, value, err);
    }
    case 'L': {
      std::string_view t = Trim(bytes);
      // Trim has removed leading zero bytes, so t[0] cannot match the terminator of the list.
      bool v = !t.empty() && std::strchr("TtYy", t[0]) != nullptr;
      if (t.empty()) {
        rec[f.offset] = ' ';
        return true;
      }
      return StoreLogical(f, rec, v, err);
    }
    case 'D': {
      std::string_view t = Trim(bytes);
      int64_t jdn = 0;
      if (!t.empty() && !ParseYmd(t, jdn)) {
        err = "\"" + std::string(t) + "\" is not a yyyymmdd date for " + f.name;
        return false;
      }
      return StoreJdn(f, rec, jdn, err);
    }
    case 'T': {
      std::string_view t = Trim(bytes);
      int64_t jdn = 0;
      // Reads the first eight characters, so a time that follows the date is dropped.
      if (!t.empty() && !ParseYmd(t.substr(0, 8), jdn)) {
        err = "\"" + std::string(t) + "\" is not a date for " + f.name;
        return false;
      }
      return StoreJdn(f, rec, jdn, err);
    }
    case 'I': case 'B': case 'Y':
      return StoreNumber(f, rec, ParseNumberPrefix(bytes), err);
    default: {
      // Cut or padded to exactly f.length, because a replacement of another size would shift the
      // fields that follow.
      std::string out(bytes.substr(0, f.length));
      out.resize(f.length, ' ');
      rec.replace(f.offset, f.length, out);
      return true;
    }
  }
}

bool StoreNumber(const Field4 &f, std::string &rec, double value, std::string &err) {
  if (f.offset + f.length > rec.size()) return false;
  char *p = rec.data() + f.offset;
  switch (f.type) {
    case 'N': case 'F': {
      std::string out;
      // On success out has exactly f.length characters, which the memcpy below relies on; on
      // failure the buffer is untouched.
      if (!FormatFixed(value, f.length, f.decimals, out)) {
        err = DoubleText(value) + " does not fit field " + f.name + " (" + std::to_string(f.length) + "," +
              std::to_string(f.decimals) + ")";
        return false;
      }
      std::memcpy(p, out.data(), f.length);
      return true;
    }
    case 'I': {
      double r = std::round(value);
      // The range is tested after rounding and before the cast. Its negated form also refuses NaN,
      // for which both comparisons are false.
      if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
        err = DoubleText(value) + " does not fit integer field " + f.name;
        return false;
      }
      int32_t v = static_cast<int32_t>(r);
      std::memcpy(p, &v, 4);
      return true;
    }
    case 'B':
      if (f.length != 8 || !std::isfinite(value)) return false;
      std::memcpy(p, &value, 8);
      return true;
    case 'Y': {
      double scaled = std::round(value * 10000.0);
      // The limit lies just under the int64 maximum of about 9.22e18, so the cast below stays
      // defined; NaN fails the test as well.
      if (!(std::fabs(scaled) < 9.2e18)) {
        err = DoubleText(value) + " does not fit currency field " + f.name;
        return false;
      }
      int64_t v = static_cast<int64_t>(scaled);
      std::memcpy(p, &v, 8);
      return true;
    }
    case 'D': case 'T':
      return StoreJdn(f, rec, JdnOfDouble(value), err);
    case 'L':
      return StoreLogical(f, rec, value != 0, err);
    default: {
      std::string text = DoubleText(value);
      if (text.size() > f.length) {
        err = text + " does not fit field " + f.name;
        return false;
      }
      // StoreText takes its default branch for these types and pads the text, so the two functions
      // do not call each other endlessly.
      return StoreText(f, rec, text, err);
    }
  }
}

bool StoreLogical(const Field4 &f, std::string &rec, bool value, std::string &err) {
  // Numeric fields take 1 or 0 in their own format; other types get the letter, padded to the
  // field's length.
  if (f.type == 'N' || f.type == 'F' || f.type == 'I') return StoreNumber(f, rec, value ? 1 : 0, err);
  if (f.length < 1 || f.offset >= rec.size()) return false;
  std::string out(value ? "T" : "F");
  out.resize(f.length, ' ');
  rec.replace(f.offset, f.length, out);
  return true;
}

bool StoreJdn(const Field4 &f, std::string &rec, int64_t jdn, std::string &err) {
  if (f.offset + f.length > rec.size()) return false;
  if (f.type == 'T') {
    // The day goes into the first four bytes and zero into the time part, so storing a date clears
    // an earlier time.
    int32_t parts[2] = {static_cast<int32_t>(jdn > 0 ? jdn : 0), 0};
    std::memcpy(rec.data() + f.offset, parts, 8);
    return true;
  }
  // Text fields accept a date too, as the same digits a D field would hold, padded with blanks if
  // the field is longer.
  if (f.type != 'D' && f.type != 'C') {
    err = "field " + f.name + " holds no date";
    return false;
  }
  std::string s = FormatYmd(jdn);
  if (s.size() > f.length) return false;
  s.resize(f.length, ' ');
  rec.replace(f.offset, f.length, s);
  return true;
}

}  // namespace xbase
