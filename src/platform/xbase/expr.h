#pragma once
// The dBASE expression evaluator of tag keys, FOR filters and relation queries.
// Text is parsed once into a tree and evaluated against one record at a time.
// Expression text and character values are in the table's bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/dbf_file.h"

namespace xbase {

enum class VType : char { C = 'C', N = 'N', D = 'D', L = 'L' };

struct Value {
  VType type = VType::L;
  std::string s;  // C
  double n = 0;   // N; D as a Julian day number (0 = empty date)
  bool b = false; // L
  static Value Chars(std::string v) { Value x; x.type = VType::C; x.s = std::move(v); return x; }
  static Value Number(double v) { Value x; x.type = VType::N; x.n = v; return x; }
  static Value Date(double jdn) { Value x; x.type = VType::D; x.n = jdn; return x; }
  static Value Logical(bool v) { Value x; x.type = VType::L; x.b = v; return x; }
};

// The record an expression reads.
struct RecordContext {
  const std::string *rec = nullptr;  // the record buffer, deleted flag at 0
  uint32_t recno = 0;
};

struct ExprNode;

class Expr {
public:
  ~Expr();
  // Null with err set when the text does not parse or its types do not agree.
  static std::unique_ptr<Expr> Compile(std::string_view text, const std::vector<Field4> &fields,
                                       uint8_t codePage, std::string &err);
  VType Type() const;
  // Width of a character result; 8 for numbers and dates, 1 for logicals.
  int Width() const;
  Value Eval(const RecordContext &ctx) const;
  bool IsTrue(const RecordContext &ctx) const;  // a logical result, false otherwise

  // When the leftmost conjunct of this (logical) expression is "key = constant"
  // or "constant = key", where key is the same expression as keyExpr, gives the
  // constant. Relations use it to seek instead of walking.
  bool PinnedKey(const Expr &keyExpr, Value &constant) const;

private:
  Expr() = default;
  std::unique_ptr<ExprNode> root_;
  uint8_t codePage_ = 0;
};

// The key bytes of a value for a tag of the given type and length.
std::string KeyOfValue(const Value &v, char keyType, uint16_t keyLen);

}  // namespace xbase
