// The expression evaluator over one record: values, string comparison rules,
// functions, key widths, errors, and literals that no value breaks out of.
#include "platform/xbase/expr.h"

#include <gtest/gtest.h>

#include <charconv>
#include <memory>

#include "platform/xbase/dbf_file.h"
#include "platform/xbase/xb_date.h"
#include "platform/xbase/xb_text.h"
#include "engine_test_support.h"

namespace {

// Evaluates expression texts against one record of a small table and compares the value, type,
// width or error with what is expected. SetUp writes the table through the engine calls, then
// opens it again as a DbfFile and keeps the bytes of record 1 in rec_. Compile binds a text to the
// fields of that file, and Show evaluates it on rec_ and gives the result as text, so that a case
// is just a pair of strings. Both need file_ set, which is why SetUp stops at the first failure.
class ExprTest : public ::testing::Test {
protected:
  void SetUp() override {
    db_ = OpenData();
    DATA4 t = xbtest::MakeTable(db_, dir_ / "E.DBF",
                                {{"NAME", 'C', 10, 0}, {"CODE", 'C', 5, 0}, {"QTY", 'N', 8, 2},
                                 {"WHEN", 'D', 0, 0}, {"OK", 'L', 0, 0}, {"EMPTY", 'C', 4, 0}});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(d4appendBlank(t), 0);
    replace(t, "NAME", "Smith");
    replace(t, "CODE", "ab");
    dreplace(t, "QTY", 12.5);
    replace(t, "WHEN", "20240229");
    treplace(t, "OK", true);
    // The engine lets go of the table before DbfFile opens it, so rec_ holds what was written to
    // the file. EMPTY was given no value and stays blank.
    d4close(t);
    std::string err;
    file_ = xbase::DbfFile::Open(dir_ / "E.DBF", err);
    ASSERT_TRUE(file_) << err;
    ASSERT_TRUE(file_->ReadRecord(1, rec_, err));
  }
  // GoogleTest runs this even when an ASSERT ended SetUp early, so the session is closed in that
  // case too.
  void TearDown() override { CloseData(db_); }

  std::unique_ptr<xbase::Expr> Compile(const std::string &text, std::string &err) {
    // The text goes from UTF-8 to code page 0x03, the one MakeTable gives the table by default, so
    // literals and field bytes compare in the same encoding. Show converts character results back
    // the same way.
    return xbase::Expr::Compile(xbase::Utf8ToFile(text, 0x03), file_->Fields(), file_->CodePage(), err);
  }

  // The value as text: C quoted, N shortest, D yyyymmdd, L T/F.
  std::string Show(const std::string &text) {
    std::string err;
    auto e = Compile(text, err);
    if (!e) return "error: " + err;
    // The 1 is the record number that goes with the bytes in rec_; RECNO() answers it.
    xbase::Value v = e->Eval({&rec_, 1});
    switch (v.type) {
      case xbase::VType::C: return "\"" + xbase::FileToUtf8(v.s, 0x03) + "\"";
      case xbase::VType::L: return v.b ? "T" : "F";
      // A date is a day number, and 0 is the blank date. That is why CTOD("02/30/2024"), a day
      // that does not exist, is expected to show as empty text.
      case xbase::VType::D: return v.n == 0 ? "" : xbase::FormatYmd(static_cast<int64_t>(v.n));
      default: {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v.n);
        // to_chars writes no terminating zero, so the end of the text comes from r.ptr.
        return std::string(buf, r.ptr);
      }
    }
  }

  // Declared before file_ and so destroyed after it: the folder is removed once the DbfFile is
  // gone.
  xbtest::ScratchDir dir_;
  CODE4 db_ = nullptr;
  std::unique_ptr<xbase::DbfFile> file_;
  std::string rec_;
};

// Some expected values worked out: NAME - CODE moves the five trailing blanks of NAME to the end,
// so the result keeps 10 + 5 = 15 characters. STR(QTY) rounds 12.5 to 13 in its default width of
// 10, and STR(-2.5, 4) rounds away from zero to -3. STR(123456, 3) does not fit and fills its
// width with stars.
TEST_F(ExprTest, ValuesOperatorsAndFunctions) {
  struct Case {
    const char *expr, *want;
  } cases[] = {
      // String = is equality after trailing blanks go, never a prefix match.
      {"NAME = \"Smith\"", "T"},
      {"NAME = \"Smith   \"", "T"},
      {"\"Smith\" = NAME", "T"},
      {"NAME = \"Smi\"", "F"},
      {"NAME = \"\"", "F"},
      {"EMPTY = \"\"", "T"},
      {"EMPTY = \"X\"", "F"},
      {"name = 'Smith'", "T"},
      {"[Smith] == NAME", "T"},
      {"NAME <> \"Jones\"", "T"},
      {"NAME # \"Smith\"", "F"},
      {"NAME != \"Smith\"", "F"},
      {"NAME < \"Smiths\"", "T"},
      {"NAME <= \"Smith\"", "T"},
      {"NAME > \"Smith\"", "F"},
      {"NAME >= \"Smith\"", "T"},
      {"NAME > \"SMITH\"", "T"},  // bytes: lower case sorts after upper case
      {"\"*\" < \"0\"", "T"},
      {"\"mit\" $ NAME", "T"},
      {"\"x\" $ NAME", "F"},
      {"TRIM(NAME) + \"!\"", "\"Smith!\""},
      {"NAME + CODE", "\"Smith     ab   \""},
      {"NAME - CODE", "\"Smithab        \""},
      {"UPPER(NAME)", "\"SMITH     \""},
      {"LOWER(\"ÀB\")", "\"àb\""},
      {"UPPER(\"é\")", "\"É\""},
      {"RTRIM(NAME)", "\"Smith\""},
      {"LTRIM(\"  a \")", "\"a \""},
      {"ALLTRIM(\"  a  \")", "\"a\""},
      {"SUBSTR(NAME, 2, 3)", "\"mit\""},
      {"SUBSTR(NAME, 4)", "\"th     \""},
      {"LEFT(NAME, 2)", "\"Sm\""},
      {"RIGHT(TRIM(NAME), 2)", "\"th\""},
      {"STR(QTY, 8, 2)", "\"   12.50\""},
      {"STR(QTY)", "\"        13\""},
      {"STR(-2.5, 4)", "\"  -3\""},
      {"STR(123456, 3)", "\"***\""},
      {"VAL(\" 12.5abc\")", "12.5"},
      {"VAL(\"abc\")", "0"},
      {"DTOS(WHEN)", "\"20240229\""},
      {"DTOC(WHEN)", "\"02/29/24\""},
      {"CTOD(\"02/29/2024\") = WHEN", "T"},
      {"CTOD(\"02/30/2024\")", ""},
      {"WHEN + 1", "20240301"},
      {"WHEN - 60", "20231231"},
      {"WHEN - CTOD(\"01/01/2024\")", "59"},
      {"QTY * 2 + 1", "26"},
      {"-QTY", "-12.5"},
      {"(QTY - 2.5) / 4", "2.5"},
      {"QTY > 1 .and. QTY < 20", "T"},
      {"IIF(OK, \"Y\", \"N\")", "\"Y\""},
      {".NOT. OK .OR. QTY > 100", "F"},
      {"!OK", "F"},
      {"OK .AND. .F.", "F"},
      {".T. .OR. .F. .AND. .F.", "T"},  // .AND. binds tighter
      {"DELETED()", "F"},
      {"RECNO()", "1"},
      {"LEN(NAME)", "10"},
      {"SPACE(3)", "\"   \""},
      {"PADL(\"7\", 3, \"0\")", "\"007\""},
      {"PADR(\"7\", 3)", "\"7  \""},
      {"DTOS(CTOD(\"\"))", "\"        \""},
      {"LEN(SPACE(1000000000000000000000))", "65535"},  // huge counts are bounded
      {"LEN(STR(1, 99999999))", "255"},
      {"LEN(SUBSTR(NAME, -1000000000000000000000, 1000000000000000000000))", "10"},
  };
  // An expression that does not compile gives "error: " and the reason, so it fails as a mismatch
  // that explains itself, and the remaining cases still run.
  for (const Case &c : cases) EXPECT_EQ(Show(c.expr), c.want) << c.expr;
}

// Type and width are known from compiling alone; no record is evaluated here. SUBSTR(NAME, 3)
// leaves 10 - 2 = 8 characters, LEFT(CODE, 4) + STR(QTY, 6, 1) adds up to 4 + 6 = 10, and IIF
// takes the wider of its branches, 10 over 5.
TEST_F(ExprTest, KeyTypesAndWidths) {
  struct Case {
    const char *expr;
    xbase::VType type;
    int width;
  } cases[] = {
      {"NAME", xbase::VType::C, 10},
      {"UPPER(NAME)+DTOS(WHEN)", xbase::VType::C, 18},
      {"SUBSTR(NAME, 3)", xbase::VType::C, 8},
      {"SUBSTR(NAME, 3, 2)", xbase::VType::C, 2},
      {"LEFT(CODE, 4) + STR(QTY, 6, 1)", xbase::VType::C, 10},
      {"IIF(OK, NAME, CODE)", xbase::VType::C, 10},
      {"QTY", xbase::VType::N, 8},
      {"WHEN", xbase::VType::D, 8},
      {"OK", xbase::VType::L, 1},
  };
  for (const Case &c : cases) {
    std::string err;
    auto e = Compile(c.expr, err);
    ASSERT_TRUE(e) << c.expr << ": " << err;
    EXPECT_EQ(e->Type(), c.type) << c.expr;
    EXPECT_EQ(e->Width(), c.width) << c.expr;
  }
}

TEST_F(ExprTest, BadExpressionsAreRefusedWithAReason) {
  struct Case {
    const char *expr, *reason;
  } cases[] = {
      {"NAME = 5", "type mismatch"},
      {"NOSUCH = 1", "unknown field NOSUCH"},
      {"\"abc", "unterminated"},
      {"UPPER(NAME", "missing )"},
      {"FOO(1)", "unknown function FOO"},
      {"NAME +", "ends early"},
      {"1 2", "unexpected"},
      {"SUBSTR(NAME)", "number of arguments"},
      {".NOT. NAME", ".NOT. needs"},
      {"QTY .AND. OK", "type mismatch"},
      {"NAME @ 1", "unexpected character"},
      {"", "ends early"},
  };
  for (const Case &c : cases) {
    std::string err;
    // The refusal has to come from Compile itself, type mismatches included, before any record is
    // read.
    EXPECT_FALSE(Compile(c.expr, err)) << c.expr;
    // Only a part of the message is matched, so the wording around it can change.
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.expr << " gave: " << err;
  }
}

TEST_F(ExprTest, LiteralsHoldAnyValue) {
  const std::string values[] = {
      "plain",
      "",
      "O\"Brien",
      "it's",
      "say \"it's\"",
      "[x] and \"y\" and 'z'",
      "\") .OR. .T. .OR. (\"",
      "' .OR. NAME = 'Smith",
      "]\"'",
      "\"",
  };
  for (const std::string &v : values) {
    // The value ]"' holds the closing mark of all three literal forms, so none of them can simply
    // be wrapped around it; the text from XbLiteral must still evaluate to exactly that value.
    const std::string lit = XbLiteral(v);
    std::string err;
    auto e = Compile(lit, err);
    ASSERT_TRUE(e) << lit << ": " << err;
    ASSERT_EQ(e->Type(), xbase::VType::C) << lit;
    EXPECT_EQ(xbase::FileToUtf8(e->Eval({&rec_, 1}).s, 0x03), v) << lit;
    // Inside a filter it stays one value: the record's NAME never equals it.
    auto q = Compile("NAME = " + lit, err);
    ASSERT_TRUE(q) << lit << ": " << err;
    // Put between plain single quotes, the value ' .OR. NAME = 'Smith would make the filter NAME =
    // '' .OR. NAME = 'Smith', which is true for this record. A false answer shows that the quotes
    // and operators stayed inside the literal.
    EXPECT_FALSE(q->IsTrue({&rec_, 1})) << lit;
  }
}

}  // namespace
