#pragma once
// The tree the expression parser builds (private to the evaluator).
#include <memory>
#include <vector>

#include "platform/xbase/expr.h"

namespace xbase {

enum class Op {
  Const, Field, Neg, Not, And, Or, Add, Sub, Mul, Div,
  Eq, Ne, Lt, Le, Gt, Ge, Contains, Call
};

enum class Fn {
  Trim, Ltrim, Alltrim, Upper, Lower, Substr, Left, Right, Str, Val, Dtos, Ctod, Dtoc,
  Deleted, Iif, Recno, Space, Len, Padl, Padr
};

struct ExprNode {
  Op op = Op::Const;
  VType type = VType::L;
  int width = 1;
  Value constant;
  const Field4 *field = nullptr;
  Fn fn = Fn::Trim;
  uint8_t codePage = 0;
  std::vector<std::unique_ptr<ExprNode>> kids;
};

Value EvalNode(const ExprNode &n, const RecordContext &ctx);
// A text form that is the same for two trees that compute the same thing.
std::string CanonicalText(const ExprNode &n);

}  // namespace xbase
