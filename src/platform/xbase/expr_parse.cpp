// Lexer, parser and type check of dBASE expressions.
#include <strings.h>

#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/xbase/expr_node.h"
#include "platform/xbase/field_value.h"

namespace xbase {
namespace {

// Spellings that mean the same share one kind: "=" and "==" both give Eq, while "<>", "!=" and "#"
// give Ne, so the tree cannot tell them apart.
enum class Tok { End, Ident, Number, String, True, False, And, Or, Not, LParen, RParen, Comma, Plus, Minus,
                 Star, Slash, Eq, Ne, Lt, Le, Gt, Ge, Dollar };

// One lexed token. For a String, text is the content without its quotes; for a Number, number
// holds the parsed value and text the digits, which error messages quote. End has empty text.
struct Token {
  Tok kind = Tok::End;
  std::string text;
  double number = 0;
};

// Argument counts are inclusive bounds. ParseCall checks them before TypeCall runs, and TypeCall
// relies on that when it indexes the operands.
struct FnInfo {
  const char *name;
  Fn fn;
  int minArgs, maxArgs;
};

// Two names may map to one Fn: TRIM and RTRIM build identical nodes, because the node keeps the Fn
// and not the name. A new entry also needs a case in TypeCall, whose fall-through returns false.
const FnInfo kFunctions[] = {
    {"TRIM", Fn::Trim, 1, 1},     {"RTRIM", Fn::Trim, 1, 1},    {"LTRIM", Fn::Ltrim, 1, 1},
    {"ALLTRIM", Fn::Alltrim, 1, 1}, {"UPPER", Fn::Upper, 1, 1}, {"LOWER", Fn::Lower, 1, 1},
    {"SUBSTR", Fn::Substr, 2, 3}, {"LEFT", Fn::Left, 2, 2},     {"RIGHT", Fn::Right, 2, 2},
    {"STR", Fn::Str, 1, 3},       {"VAL", Fn::Val, 1, 1},       {"DTOS", Fn::Dtos, 1, 1},
    {"CTOD", Fn::Ctod, 1, 1},     {"DTOC", Fn::Dtoc, 1, 1},     {"DELETED", Fn::Deleted, 0, 0},
    {"IIF", Fn::Iif, 3, 3},       {"RECNO", Fn::Recno, 0, 0},   {"SPACE", Fn::Space, 1, 1},
    {"LEN", Fn::Len, 1, 1},       {"PADL", Fn::Padl, 2, 3},     {"PADR", Fn::Padr, 2, 3},
};

// Recursive descent with one token of lookahead in tok_. The loosest operators are parsed first:
// ParseOr calls ParseAnd, then ParseNot, ParseCompare, ParseAdd, ParseMul, ParseUnary and
// ParsePrimary. Types and widths are set from the leaves up as nodes are built, so a node's
// operands are already typed when it is checked. A null node means failure and is passed upwards.
// An instance serves one parse, since pos_ and err_ are not reset.
class Parser {
public:
  Parser(std::string_view text, const std::vector<Field4> &fields, uint8_t cp)
      : s_(text), fields_(fields), cp_(cp) {}

  // Next must run first, because the Parse functions expect tok_ to hold the first token they are
  // to look at.
  std::unique_ptr<ExprNode> Parse(std::string &err) {
    Next();
    auto n = ParseOr();
    if (n && tok_.kind != Tok::End) Fail("unexpected \"" + tok_.text + "\"");
    // err_ is tested even when a tree came back, since the lexer reports trouble through Fail and
    // then yields End. For "1 ~" the tree for 1 is complete and the next token is End, so err_
    // alone shows the failure.
    if (!err_.empty()) {
      err = err_;
      return nullptr;
    }
    return n;
  }

private:
  // Keeps the first message, which is nearest to the cause; callers further up may then call Fail
  // again (a "missing )" after an inner error) without hiding it.
  void Fail(const std::string &m) {
    if (err_.empty()) err_ = m + " in \"" + std::string(s_) + "\"";
  }

  // Replaces tok_ with the next token and moves pos_ past it. Resetting tok_ first makes End the
  // result when the text runs out. On a lexical error that leaves no usable token, pos_ jumps to
  // the end so that parsing stops there.
  void Next() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    tok_ = Token{};
    if (pos_ >= s_.size()) return;
    const char c = s_[pos_];
    const size_t start = pos_;
    // compare clips at the end of the text, so a lone "<" in last position does not match "<=" and
    // reads nothing beyond it.
    auto two = [&](const char *t) { return s_.compare(pos_, 2, t) == 0; };
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
      tok_.kind = Tok::Ident;
      tok_.text = std::string(s_.substr(start, pos_ - start));
      // An alias prefix (TABLE->FIELD) names this table's field.
      if (s_.compare(pos_, 2, "->") == 0) {
        pos_ += 2;
        Next();
      }
      return;
    }
    // A dot starts a number when a digit follows, as in .5; otherwise it is left for the dotted
    // words below. A sign is not part of the number, so A-5 lexes as three tokens and ParseUnary
    // deals with -5.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
      while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
      tok_.kind = Tok::Number;
      tok_.text = std::string(s_.substr(start, pos_ - start));
      auto r = std::from_chars(tok_.text.data(), tok_.text.data() + tok_.text.size(), tok_.number);
      // The loop above takes any run of digits and dots, so the whole run must be consumed here:
      // for 1.2.3 from_chars stops after 1.2 and the text is refused.
      if (r.ec != std::errc() || r.ptr != tok_.text.data() + tok_.text.size()) Fail("bad number " + tok_.text);
      return;
    }
    if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      size_t end = s_.find(close, pos_ + 1);
      if (end == std::string_view::npos) {
        Fail("unterminated text literal");
        pos_ = s_.size();
        tok_.kind = Tok::End;
        return;
      }
      tok_.kind = Tok::String;
      tok_.text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return;
    }
    if (c == '.') {
      size_t end = s_.find('.', pos_ + 1);
      // Without a closing dot the word stays empty, matches no entry below and ends in the
      // "unknown word" error.
      std::string word = end == std::string_view::npos ? "" : std::string(s_.substr(pos_ + 1, end - pos_ - 1));
      struct { const char *w; Tok t; } words[] = {{"AND", Tok::And}, {"OR", Tok::Or}, {"NOT", Tok::Not},
                                                  {"T", Tok::True},  {"Y", Tok::True}, {"F", Tok::False},
                                                  {"N", Tok::False}};
      for (auto &w : words)
        if (strcasecmp(word.c_str(), w.w) == 0) {
          tok_.kind = w.t;
          tok_.text = "." + word + ".";
          pos_ = end + 1;
          return;
        }
      Fail("unknown word " + std::string(s_.substr(pos_, 6)));
      pos_ = s_.size();
      return;
    }
    struct { const char *t; Tok k; } ops[] = {{"<>", Tok::Ne}, {"!=", Tok::Ne}, {"<=", Tok::Le}, {">=", Tok::Ge},
                                              {"==", Tok::Eq}};
    // Two-character operators are tried before single ones; otherwise "<=" would come out as Lt
    // followed by Eq.
    for (auto &o : ops)
      if (two(o.t)) {
        tok_.kind = o.k;
        tok_.text = o.t;
        pos_ += 2;
        return;
      }
    static const char kSingles[] = "()+,-*/=#<>$!";
    // Parallel to kSingles: the position of a character there picks the token here, so both must
    // be changed together and keep the same order.
    static const Tok kSingleToks[] = {Tok::LParen, Tok::RParen, Tok::Plus, Tok::Comma, Tok::Minus, Tok::Star,
                                      Tok::Slash,  Tok::Eq,     Tok::Ne,   Tok::Lt,    Tok::Gt,    Tok::Dollar,
                                      Tok::Not};
    const char *hit = std::strchr(kSingles, c);
    // strchr also finds the terminating zero of kSingles, so a zero byte in the text would
    // otherwise index one past the last token.
    if (hit != nullptr && c != '\0') {
      tok_.kind = kSingleToks[hit - kSingles];
      tok_.text = std::string(1, c);
      ++pos_;
      return;
    }
    Fail(std::string("unexpected character '") + c + "'");
    pos_ = s_.size();
  }

  // Takes ownership of the operands and skips null ones, which lets unary nodes omit b. The type
  // is left at its default for the caller to set.
  std::unique_ptr<ExprNode> Make(Op op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b = nullptr) {
    auto n = std::make_unique<ExprNode>();
    n->op = op;
    n->codePage = cp_;
    if (a) n->kids.push_back(std::move(a));
    if (b) n->kids.push_back(std::move(b));
    return n;
  }

  static bool IsConst(const ExprNode &n) { return n.op == Op::Const; }

  // Computes a node whose operands are all constant once, at parse time.
  std::unique_ptr<ExprNode> Fold(std::unique_ptr<ExprNode> n) {
    if (!n || n->op == Op::Const || n->op == Op::Field) return n;
    // These two take no operands, so the loop below would find nothing to stop it and would freeze
    // a value that depends on the record.
    if (n->op == Op::Call && (n->fn == Fn::Deleted || n->fn == Fn::Recno)) return n;
    for (auto &k : n->kids)
      if (!IsConst(*k)) return n;
    // An empty context is enough, because the operands are constants by now. Type and width are
    // copied from the node rather than taken from the value, so folding does not change the
    // declared width.
    RecordContext none;
    Value v = EvalNode(*n, none);
    auto c = std::make_unique<ExprNode>();
    c->op = Op::Const;
    c->type = n->type;
    c->width = n->width;
    c->codePage = cp_;
    c->constant = std::move(v);
    return c;
  }

  // Builds, types and folds a two-operand node; either operand may be null after an earlier
  // failure, and the result is then null too. Types and widths are saved first because the
  // operands are moved into the node.
  std::unique_ptr<ExprNode> Binary(Op op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) {
    if (!a || !b) return nullptr;
    const VType ta = a->type, tb = b->type;
    const int wa = a->width, wb = b->width;
    auto n = Make(op, std::move(a), std::move(b));
    auto mismatch = [&]() {
      Fail("type mismatch");
      return nullptr;
    };
    switch (op) {
      case Op::And: case Op::Or:
        if (ta != VType::L || tb != VType::L) return mismatch();
        n->type = VType::L;
        break;
      case Op::Add:
        // Joined text is as wide as both parts together: widths 10 and 5 give 15. A date plus a
        // number, in either order, stays a date.
        if (ta == VType::C && tb == VType::C) n->type = VType::C, n->width = wa + wb;
        else if (ta == VType::N && tb == VType::N) n->type = VType::N, n->width = 8;
        else if ((ta == VType::D && tb == VType::N) || (ta == VType::N && tb == VType::D)) n->type = VType::D, n->width = 8;
        else return mismatch();
        break;
      case Op::Sub:
        // Differs from Add for dates: date minus date is a number, date minus number is a date,
        // and number minus date is a mismatch.
        if (ta == VType::C && tb == VType::C) n->type = VType::C, n->width = wa + wb;
        else if (ta == VType::N && tb == VType::N) n->type = VType::N, n->width = 8;
        else if (ta == VType::D && tb == VType::D) n->type = VType::N, n->width = 8;
        else if (ta == VType::D && tb == VType::N) n->type = VType::D, n->width = 8;
        else return mismatch();
        break;
      case Op::Mul: case Op::Div:
        if (ta != VType::N || tb != VType::N) return mismatch();
        n->type = VType::N, n->width = 8;
        break;
      case Op::Contains:
        if (ta != VType::C || tb != VType::C) return mismatch();
        n->type = VType::L, n->width = 1;
        break;
      default:  // comparisons
        // Both sides need the same type; there is no implicit conversion between, say, text and
        // number.
        if (ta != tb) return mismatch();
        n->type = VType::L, n->width = 1;
        break;
    }
    return Fold(std::move(n));
  }

  // The loop makes chains left-associative, so A .OR. B .OR. C becomes (A .OR. B) .OR. C. ParseAnd
  // does the same, and PinnedKey depends on that shape to find the first condition.
  std::unique_ptr<ExprNode> ParseOr() {
    auto a = ParseAnd();
    while (a && tok_.kind == Tok::Or) {
      Next();
      a = Binary(Op::Or, std::move(a), ParseAnd());
    }
    return a;
  }

  std::unique_ptr<ExprNode> ParseAnd() {
    auto a = ParseNot();
    while (a && tok_.kind == Tok::And) {
      Next();
      a = Binary(Op::And, std::move(a), ParseNot());
    }
    return a;
  }

  // Binds looser than comparison, so .NOT. A = B means .NOT. (A = B). It calls itself so that
  // repeated negations nest.
  std::unique_ptr<ExprNode> ParseNot() {
    if (tok_.kind == Tok::Not) {
      Next();
      auto a = ParseNot();
      if (!a) return nullptr;
      if (a->type != VType::L) {
        Fail(".NOT. needs a logical value");
        return nullptr;
      }
      auto n = Make(Op::Not, std::move(a));
      n->type = VType::L;
      return Fold(std::move(n));
    }
    return ParseCompare();
  }

  // Takes at most one comparison. In A = B = C the second "=" is left over, and Parse reports it
  // as unexpected unless parentheses group the terms.
  std::unique_ptr<ExprNode> ParseCompare() {
    auto a = ParseAdd();
    Op op;
    switch (tok_.kind) {
      case Tok::Eq: op = Op::Eq; break;
      case Tok::Ne: op = Op::Ne; break;
      case Tok::Lt: op = Op::Lt; break;
      case Tok::Le: op = Op::Le; break;
      case Tok::Gt: op = Op::Gt; break;
      case Tok::Ge: op = Op::Ge; break;
      case Tok::Dollar: op = Op::Contains; break;
      default: return a;
    }
    Next();
    return Binary(op, std::move(a), ParseAdd());
  }

  std::unique_ptr<ExprNode> ParseAdd() {
    auto a = ParseMul();
    while (a && (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus)) {
      Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
      Next();
      a = Binary(op, std::move(a), ParseMul());
    }
    return a;
  }

  std::unique_ptr<ExprNode> ParseMul() {
    auto a = ParseUnary();
    while (a && (tok_.kind == Tok::Star || tok_.kind == Tok::Slash)) {
      Op op = tok_.kind == Tok::Star ? Op::Mul : Op::Div;
      Next();
      a = Binary(op, std::move(a), ParseUnary());
    }
    return a;
  }

  // Handles stacked signs by recursion: --5 is Neg of Neg of 5, and folding turns it back into the
  // constant 5. A plus sign adds no node.
  std::unique_ptr<ExprNode> ParseUnary() {
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      const bool neg = tok_.kind == Tok::Minus;
      Next();
      auto a = ParseUnary();
      if (!a) return nullptr;
      if (a->type != VType::N) {
        Fail("a sign needs a number");
        return nullptr;
      }
      if (!neg) return a;
      auto n = Make(Op::Neg, std::move(a));
      n->type = VType::N, n->width = 8;
      return Fold(std::move(n));
    }
    return ParsePrimary();
  }

  std::unique_ptr<ExprNode> Constant(Value v, int width) {
    auto n = std::make_unique<ExprNode>();
    n->op = Op::Const;
    n->codePage = cp_;
    n->type = v.type;
    n->width = width;
    n->constant = std::move(v);
    return n;
  }

  std::unique_ptr<ExprNode> ParsePrimary() {
    // A copy, because Next overwrites tok_ while the old text and number are still needed.
    Token t = tok_;
    switch (t.kind) {
      case Tok::Number:
        Next();
        return Constant(Value::Number(t.number), 8);
      case Tok::String:
        Next();
        return Constant(Value::Chars(t.text), static_cast<int>(t.text.size()));
      case Tok::True: case Tok::False:
        Next();
        return Constant(Value::Logical(t.kind == Tok::True), 1);
      case Tok::LParen: {
        Next();
        auto n = ParseOr();
        if (tok_.kind != Tok::RParen) {
          Fail("missing )");
          return nullptr;
        }
        Next();
        return n;
      }
      case Tok::Ident:
        Next();
        // The parenthesis decides between function and field, so a field that shares a name with a
        // function can still be used without one.
        if (tok_.kind == Tok::LParen) return ParseCall(t.text);
        return FieldRef(t.text);
      default:
        Fail(t.kind == Tok::End ? "expression ends early" : "unexpected \"" + t.text + "\"");
        return nullptr;
    }
  }

  // Looks the name up without regard to case and takes the first match. Storage types collapse to
  // the four expression types here; numbers and dates get width 8, text the field's length.
  std::unique_ptr<ExprNode> FieldRef(const std::string &name) {
    for (auto &f : fields_)
      if (strcasecmp(f.name.c_str(), name.c_str()) == 0) {
        auto n = std::make_unique<ExprNode>();
        n->op = Op::Field;
        n->codePage = cp_;
        // Points into the caller's vector. That vector must outlive the compiled expression and
        // must not reallocate while it exists.
        n->field = &f;
        switch (f.type) {
          case 'N': case 'F': case 'I': case 'B': case 'Y': n->type = VType::N, n->width = 8; break;
          case 'D': case 'T': n->type = VType::D, n->width = 8; break;
          case 'L': n->type = VType::L, n->width = 1; break;
          default: n->type = VType::C, n->width = f.length; break;
        }
        return n;
      }
    Fail("unknown field " + name);
    return nullptr;
  }

  // Reads a width or position that is known at parse time; fallback covers operands that vary by
  // record or are not numbers. Because folding has already run, LEFT(NAME, 2+3) yields 5 here.
  static int ConstInt(const ExprNode &n, int fallback) {
    if (n.op != Op::Const || n.type != VType::N) return fallback;
    const double v = n.constant.n;
    // Clamped before the cast, since converting an out-of-range double to int is undefined. The
    // negated test also sends NaN to the lower bound.
    return !(v > -65535) ? -65535 : v > 65535 ? 65535 : static_cast<int>(v);
  }

  // Called with tok_ on the opening parenthesis. It collects the arguments, then checks their
  // number, then their types, and folds last, so EvalNode is given a well-typed call.
  std::unique_ptr<ExprNode> ParseCall(const std::string &name) {
    const FnInfo *info = nullptr;
    for (auto &f : kFunctions)
      if (strcasecmp(f.name, name.c_str()) == 0) info = &f;
    if (info == nullptr) {
      Fail("unknown function " + name);
      return nullptr;
    }
    Next();  // (
    auto n = std::make_unique<ExprNode>();
    n->op = Op::Call;
    n->fn = info->fn;
    n->codePage = cp_;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        auto a = ParseOr();
        if (!a) return nullptr;
        n->kids.push_back(std::move(a));
        if (tok_.kind != Tok::Comma) break;
        Next();
      }
    }
    if (tok_.kind != Tok::RParen) {
      Fail("missing ) after " + name);
      return nullptr;
    }
    Next();
    const int argc = static_cast<int>(n->kids.size());
    if (argc < info->minArgs || argc > info->maxArgs) {
      Fail("wrong number of arguments to " + name);
      return nullptr;
    }
    if (!TypeCall(*n, name)) return nullptr;
    return Fold(std::move(n));
  }

  // An absent argument passes, which is how optional ones are handled; the count was checked
  // before.
  bool Want(const ExprNode &n, size_t i, VType t, const std::string &name) {
    if (i < n.kids.size() && n.kids[i]->type != t) {
      Fail("type mismatch in " + name);
      return false;
    }
    return true;
  }

  // Sets the result type and width, then checks the operand types. The width may be computed from
  // a wrongly typed operand, which does no harm: ConstInt returns its fallback and Want then
  // rejects the call.
  bool TypeCall(ExprNode &n, const std::string &name) {
    auto &k = n.kids;
    const int w0 = k.empty() ? 0 : k[0]->width;
    switch (n.fn) {
      case Fn::Trim: case Fn::Ltrim: case Fn::Alltrim: case Fn::Upper: case Fn::Lower:
        n.type = VType::C, n.width = w0;
        return Want(n, 0, VType::C, name);
      case Fn::Substr: {
        n.type = VType::C;
        int start = ConstInt(*k[1], 1);
        // Without a length the rest of the text is taken: width 10 from position 3 gives 10 - 3 +
        // 1 = 8. A start that varies by record counts as 1, which gives the full width.
        n.width = k.size() > 2 ? ConstInt(*k[2], w0) : std::max(0, w0 - start + 1);
        return Want(n, 0, VType::C, name) && Want(n, 1, VType::N, name) && Want(n, 2, VType::N, name);
      }
      case Fn::Left: case Fn::Right:
        n.type = VType::C, n.width = ConstInt(*k[1], w0);
        return Want(n, 0, VType::C, name) && Want(n, 1, VType::N, name);
      case Fn::Str:
        n.type = VType::C, n.width = k.size() > 1 ? ConstInt(*k[1], 10) : 10;
        return Want(n, 0, VType::N, name) && Want(n, 1, VType::N, name) && Want(n, 2, VType::N, name);
      case Fn::Val:
        n.type = VType::N, n.width = 8;
        return Want(n, 0, VType::C, name);
      case Fn::Dtos: case Fn::Dtoc:
        n.type = VType::C, n.width = 8;
        return Want(n, 0, VType::D, name);
      case Fn::Ctod:
        n.type = VType::D, n.width = 8;
        return Want(n, 0, VType::C, name);
      case Fn::Deleted:
        n.type = VType::L, n.width = 1;
        return true;
      case Fn::Recno: case Fn::Len:
        n.type = VType::N, n.width = 8;
        return n.fn == Fn::Recno || Want(n, 0, VType::C, name);
      case Fn::Iif:
        if (k[1]->type != k[2]->type) {
          Fail("IIF branches differ in type");
          return false;
        }
        // The wider branch decides, as the choice is made per record: IIF(X, "A", "BCD") has width
        // 3.
        n.type = k[1]->type, n.width = std::max(k[1]->width, k[2]->width);
        return Want(n, 0, VType::L, name);
      case Fn::Space:
        n.type = VType::C, n.width = ConstInt(*k[0], 0);
        return Want(n, 0, VType::N, name);
      case Fn::Padl: case Fn::Padr:
        n.type = VType::C, n.width = ConstInt(*k[1], w0);
        return Want(n, 0, VType::C, name) && Want(n, 1, VType::N, name) && Want(n, 2, VType::C, name);
    }
    return false;
  }

  std::string_view s_;
  const std::vector<Field4> &fields_;
  uint8_t cp_;
  size_t pos_ = 0;
  Token tok_;
  std::string err_;
};

}  // namespace

// Defined where ExprNode is a complete type, which deleting the tree behind root_ requires.
Expr::~Expr() = default;

// Returns null and sets err on failure; on success err is left as it was. The tree refers to
// fields without copying them.
std::unique_ptr<Expr> Expr::Compile(std::string_view text, const std::vector<Field4> &fields, uint8_t codePage,
                                    std::string &err) {
  Parser p(text, fields, codePage);
  auto root = p.Parse(err);
  if (!root) {
    if (err.empty()) err = "bad expression \"" + std::string(text) + "\"";
    return nullptr;
  }
  std::unique_ptr<Expr> e(new Expr);
  e->root_ = std::move(root);
  e->codePage_ = codePage;
  return e;
}

VType Expr::Type() const { return root_->type; }
// Text uses the width worked out while parsing, which comes from the operands' declared widths and
// not from a record's value.
int Expr::Width() const {
  switch (root_->type) {
    case VType::C: return root_->width;
    case VType::L: return 1;
    default: return 8;
  }
}
Value Expr::Eval(const RecordContext &ctx) const { return EvalNode(*root_, ctx); }
// A result that is not logical counts as false rather than as an error.
bool Expr::IsTrue(const RecordContext &ctx) const {
  Value v = EvalNode(*root_, ctx);
  return v.type == VType::L && v.b;
}

// Tells whether the condition fixes keyExpr to one constant. It follows the left operands of .AND.
// down to the first condition and looks at that one alone: with a key of ID, "ID = 5 .AND. X > 1"
// gives 5, while "X > 1 .AND. ID = 5" gives false. The output is written on success only.
bool Expr::PinnedKey(const Expr &keyExpr, Value &constant) const {
  const ExprNode *n = root_.get();
  while (n->op == Op::And) n = n->kids[0].get();
  if (n->op != Op::Eq) return false;
  const std::string key = CanonicalText(*keyExpr.root_);
  for (int side = 0; side < 2; ++side) {
    const ExprNode &k = *n->kids[side];
    const ExprNode &c = *n->kids[1 - side];
    // Trying both sides accepts 5 = ID as well as ID = 5. Text such as UPPER("a") also qualifies,
    // because it was folded to a constant.
    if (c.op == Op::Const && CanonicalText(k) == key) {
      constant = c.constant;
      return true;
    }
  }
  return false;
}

}  // namespace xbase
