// Evaluation of the expression tree against one record.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>

#include "platform/xbase/cdx_index.h"
#include "platform/xbase/expr_node.h"
#include "platform/xbase/field_value.h"
#include "platform/xbase/xb_date.h"
#include "platform/xbase/xb_text.h"

namespace xbase {
namespace {

// The result is a view into the caller's bytes, so the string behind it must outlive it. Only the
// blank (0x20) is stripped; tabs and zero bytes stay, and an all-blank string becomes empty.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Strings compare after trailing blanks are removed on both sides, byte by byte.
int CompareValues(const Value &a, const Value &b) {
  // The left value's type alone picks the member compared, so both sides must already be of one
  // type; nothing is converted here.
  switch (a.type) {
    case VType::C: {
      int c = TrimRight(a.s).compare(TrimRight(b.s));
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case VType::L:
      return static_cast<int>(a.b) - static_cast<int>(b.b);
    default:
      // Numbers and dates share n. A NaN is neither less nor greater, so it compares as equal.
      return a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
  }
}

// Gives exactly len characters when FormatFixed refuses the number: a row of asterisks, not a cut
// number. The width is capped before the decimals, because the decimals are capped by it.
std::string Str(double v, int len, int dec) {
  if (len <= 0) return "";
  len = std::min(len, 255);
  dec = std::min(dec, len);
  if (dec < 0) dec = 0;
  std::string out;
  if (FormatFixed(v, len, dec, out)) return out;
  return std::string(static_cast<size_t>(len), '*');
}

std::string Dtoc(double jdn) {
  // The empty date keeps the eight-character width of a real one, so the result's width does not
  // depend on the record.
  if (jdn <= 0) return "  /  /  ";
  int y, m, d;
  YmdFromJdn(JdnOfDouble(jdn), y, m, d);
  char buf[16];
  // The remainders hold each part to two digits: 5 March 2024 gives "03/05/24". The century is
  // lost, and Ctod reads that text as 1924.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m % 100, d % 100, y % 100);
  return buf;
}

// "mm/dd/yy" or "mm/dd/yyyy"; two-digit years are in the 1900s.
double Ctod(std::string_view s) {
  int part[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int i = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      // Only the first four digits of a part add to its value, which keeps the int from
      // overflowing on long input; the count still goes on.
      if (digits[i] < 4) part[i] = part[i] * 10 + (c - '0');
      ++digits[i];
    } else if (c == '/' || c == '-' || c == '.') {
      if (++i > 2) return 0;
    } else if (c != ' ') {
      return 0;
    }
  }
  // Exactly two separators and at least one year digit are required. An empty month or day stays 0
  // and is left to ParseYmd.
  if (i != 2 || digits[2] == 0) return 0;
  // The digits typed decide, not the value: "3/5/24" becomes 19240305, while "3/5/0024" keeps the
  // year 24.
  int year = digits[2] <= 2 ? 1900 + part[2] : part[2];
  char ymd[16];
  std::snprintf(ymd, sizeof ymd, "%04d%02d%02d", year % 10000, part[0] % 100, part[1] % 100);
  int64_t jdn;
  return ParseYmd(ymd, jdn) ? static_cast<double>(jdn) : 0;
}

Value FieldValue(const ExprNode &n, const RecordContext &ctx) {
  static const std::string kEmpty;
  // Both choices are lasting strings, so the reference binds without copying the record. With no
  // record, fields are read from an empty one.
  const std::string &rec = ctx.rec ? *ctx.rec : kEmpty;
  const Field4 &f = *n.field;
  switch (n.type) {
    case VType::N: return Value::Number(FieldNumber(f, rec));
    case VType::D: return Value::Date(static_cast<double>(FieldJdn(f, rec)));
    case VType::L: return Value::Logical(FieldLogical(f, rec));
    default: {
      std::string_view raw = RawField(f, rec);
      // A field whose bytes are not all there reads as blanks of its full width, so a character
      // field has the same width for every record.
      if (raw.size() != f.length) return Value::Chars(std::string(f.length, ' '));
      return Value::Chars(std::string(raw));
    }
  }
}

int ArgInt(const ExprNode &n, size_t i, const RecordContext &ctx, int fallback) {
  if (i >= n.kids.size()) return fallback;
  double v = EvalNode(*n.kids[i], ctx).n;
  // Casting an out-of-range double to int is undefined, so large values stop at one million either
  // way. The negated test also catches NaN, which ends up as -1000000.
  if (!(v > -1e6 && v < 1e6)) return v > 0 ? 1000000 : -1000000;
  return static_cast<int>(v);
}

Value Call(const ExprNode &n, const RecordContext &ctx) {
  // Arguments are evaluated when asked for, not up front, and again on each call of arg.
  auto arg = [&](size_t i) { return EvalNode(*n.kids[i], ctx); };
  switch (n.fn) {
    case Fn::Trim: return Value::Chars(std::string(TrimRight(arg(0).s)));
    case Fn::Ltrim: return Value::Chars(std::string(TrimLeft(arg(0).s)));
    case Fn::Alltrim: return Value::Chars(std::string(TrimLeft(TrimRight(arg(0).s))));
    case Fn::Upper: return Value::Chars(UpperBytes(arg(0).s, n.codePage));
    case Fn::Lower: return Value::Chars(LowerBytes(arg(0).s, n.codePage));
    case Fn::Substr: {
      std::string s = arg(0).s;
      int start = ArgInt(n, 1, ctx, 1);
      int count = ArgInt(n, 2, ctx, static_cast<int>(s.size()));
      if (start < 1) start = 1;
      // A start past the end must return here, since substr throws beyond the string's size. A
      // count that is too long is simply clipped: start 2, count 3 of "ABCDE" gives "BCD".
      if (count <= 0 || static_cast<size_t>(start) > s.size()) return Value::Chars("");
      return Value::Chars(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
    }
    case Fn::Left: {
      std::string s = arg(0).s;
      int count = ArgInt(n, 1, ctx, 0);
      return Value::Chars(count <= 0 ? std::string() : s.substr(0, static_cast<size_t>(count)));
    }
    case Fn::Right: {
      std::string s = arg(0).s;
      int count = ArgInt(n, 1, ctx, 0);
      if (count <= 0) return Value::Chars("");
      // Without this limit the unsigned subtraction below would wrap when count exceeds the
      // string's size.
      size_t c = std::min(s.size(), static_cast<size_t>(count));
      return Value::Chars(s.substr(s.size() - c));
    }
    case Fn::Str: return Value::Chars(Str(arg(0).n, ArgInt(n, 1, ctx, 10), ArgInt(n, 2, ctx, 0)));
    case Fn::Val: return Value::Number(ParseNumberPrefix(arg(0).s));
    case Fn::Dtos: return Value::Chars(FormatYmd(JdnOfDouble(arg(0).n)));
    case Fn::Dtoc: return Value::Chars(Dtoc(arg(0).n));
    case Fn::Ctod: return Value::Date(Ctod(arg(0).s));
    case Fn::Deleted: return Value::Logical(ctx.rec && !ctx.rec->empty() && (*ctx.rec)[0] == '*');
    // Only the chosen branch is evaluated.
    case Fn::Iif: return arg(0).b ? arg(1) : arg(2);
    case Fn::Recno: return Value::Number(ctx.recno);
    case Fn::Space: {
      int count = ArgInt(n, 0, ctx, 0);
      // Clamped before the cast, as a negative count would turn into a huge size.
      return Value::Chars(std::string(static_cast<size_t>(std::clamp(count, 0, 65535)), ' '));
    }
    case Fn::Len: return Value::Number(static_cast<double>(arg(0).s.size()));
    case Fn::Padl: case Fn::Padr: {
      std::string s = arg(0).s;
      int width = std::clamp(ArgInt(n, 1, ctx, 0), 0, 65535);
      char pad = n.kids.size() > 2 ? (arg(2).s.empty() ? ' ' : arg(2).s[0]) : ' ';
      // Both functions keep the left part of a string that is too long: "ABCDE" at width 3 gives
      // "ABC" for Padl too.
      if (s.size() >= static_cast<size_t>(width)) return Value::Chars(s.substr(0, static_cast<size_t>(width)));
      std::string fill(static_cast<size_t>(width) - s.size(), pad);
      // With "7", width 3 and pad "0", Padl gives "007" and Padr "700".
      return Value::Chars(n.fn == Fn::Padl ? fill + s : s + fill);
    }
  }
  return Value{};
}

}  // namespace

// Walks the tree recursively. Leaves, calls, unary operators and the short-circuiting And and Or
// return from the first switch; the other operators evaluate both sides before the second. The
// number of kids is not checked, so the tree must supply what each operator needs.
Value EvalNode(const ExprNode &n, const RecordContext &ctx) {
  switch (n.op) {
    case Op::Const: return n.constant;
    case Op::Field: return FieldValue(n, ctx);
    case Op::Call: return Call(n, ctx);
    case Op::Neg: return Value::Number(-EvalNode(*n.kids[0], ctx).n);
    case Op::Not: return Value::Logical(!EvalNode(*n.kids[0], ctx).b);
    case Op::And: return Value::Logical(EvalNode(*n.kids[0], ctx).b && EvalNode(*n.kids[1], ctx).b);
    case Op::Or: return Value::Logical(EvalNode(*n.kids[0], ctx).b || EvalNode(*n.kids[1], ctx).b);
    default: break;
  }
  Value a = EvalNode(*n.kids[0], ctx);
  Value b = EvalNode(*n.kids[1], ctx);
  switch (n.op) {
    case Op::Add:
      if (a.type == VType::C) return Value::Chars(a.s + b.s);
      if (a.type == VType::D || b.type == VType::D) {
        double d = a.type == VType::D ? a.n : b.n;
        // An empty date stays empty; otherwise 0 + 30 would become day number 30, a real date.
        return Value::Date(d == 0 ? 0 : a.n + b.n);
      }
      return Value::Number(a.n + b.n);
    case Op::Sub:
      if (a.type == VType::C) {
        // The left side's trailing blanks move to the end of the result.
        std::string_view t = TrimRight(a.s);
        std::string out(t);
        out += b.s;
        // The total length stays that of both sides together: "AB  " minus "C" gives "ABC  ".
        out.append(a.s.size() - t.size(), ' ');
        return Value::Chars(out);
      }
      // A date less a number is a date. A date less a date goes on to the next line and gives the
      // days between as a number.
      if (a.type == VType::D && b.type == VType::N) return Value::Date(a.n == 0 ? 0 : a.n - b.n);
      return Value::Number(a.n - b.n);
    case Op::Mul: return Value::Number(a.n * b.n);
    // Division by zero gives 0, so no infinity reaches a comparison or a key.
    case Op::Div: return Value::Number(b.n == 0 ? 0 : a.n / b.n);
    case Op::Eq: return Value::Logical(CompareValues(a, b) == 0);
    case Op::Ne: return Value::Logical(CompareValues(a, b) != 0);
    case Op::Lt: return Value::Logical(CompareValues(a, b) < 0);
    case Op::Le: return Value::Logical(CompareValues(a, b) <= 0);
    case Op::Gt: return Value::Logical(CompareValues(a, b) > 0);
    case Op::Ge: return Value::Logical(CompareValues(a, b) >= 0);
    case Op::Contains: {
      // The left side is sought within the right, byte by byte. A blank needle matches nothing,
      // although find would report an empty one at position 0.
      std::string_view needle = TrimRight(a.s);
      return Value::Logical(!needle.empty() && b.s.find(needle) != std::string::npos);
    }
    default: return Value{};
  }
}

// Spells a tree so that expressions differing only in spacing come out alike. Functions and
// operators appear as their enum numbers, so the text changes if those enums are reordered.
std::string CanonicalText(const ExprNode &n) {
  std::string out;
  switch (n.op) {
    case Op::Const:
      // The type letter keeps constants apart: the character "1" gives "KC:1", the number 1
      // "KN:1.000000".
      out = "K" + std::string(1, static_cast<char>(n.type)) + ":";
      out += n.type == VType::C ? n.constant.s : n.type == VType::L ? (n.constant.b ? "T" : "F")
                                                                    : std::to_string(n.constant.n);
      return out;
    case Op::Field: return "F:" + n.field->name;
    case Op::Call: out = "C" + std::to_string(static_cast<int>(n.fn)); break;
    default: out = "O" + std::to_string(static_cast<int>(n.op)); break;
  }
  out += "(";
  for (auto &k : n.kids) out += CanonicalText(*k) + ",";
  return out + ")";
}

// The tag's type, not the value's, picks the encoding, so a value of another type is converted
// first.
std::string KeyOfValue(const Value &v, char keyType, uint16_t keyLen) {
  switch (keyType) {
    case 'N': return EncodeNumericKey(v.type == VType::N || v.type == VType::D ? v.n : ParseNumberPrefix(v.s));
    case 'D': {
      double jdn = v.n;
      if (v.type == VType::C) {
        int64_t j = 0;
        ParseYmd(TrimRight(v.s), j);
        jdn = static_cast<double>(j);
      }
      return EncodeDateKey(JdnOfDouble(jdn));
    }
    case 'L': {
      bool b = v.type == VType::L ? v.b : (!v.s.empty() && std::strchr("TtYy", v.s[0]) != nullptr);
      // A key length of 0 counts as 1; the key is one byte whatever longer length is given.
      return std::string(b ? "T" : "F").substr(0, keyLen ? keyLen : 1);
    }
    default:
      if (v.type == VType::C) return EncodeCharKey(v.s, keyLen);
      return EncodeCharKey(std::to_string(v.n), keyLen);
  }
}

}  // namespace xbase
