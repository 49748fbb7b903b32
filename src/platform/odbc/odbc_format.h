#pragma once
// The format language statements are built with: names between double
// quotes, text values between single quotes, dates as ODBC escapes, each
// enclosing quote inside a value written twice.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One tagged argument of a statement format.
class TFmtArg {
public:
  enum class Kind { Integer, Float, Boolean, Text };

  TFmtArg(bool v) : kind_(Kind::Boolean), int_(v ? 1 : 0) {}
  TFmtArg(int v) : kind_(Kind::Integer), int_(v) {}
  TFmtArg(long v) : kind_(Kind::Integer), int_(v) {}
  TFmtArg(long long v) : kind_(Kind::Integer), int_(v) {}
  TFmtArg(unsigned v) : kind_(Kind::Integer), int_(v) {}
  TFmtArg(unsigned long v) : kind_(Kind::Integer), int_(static_cast<int64_t>(v)) {}
  TFmtArg(unsigned long long v) : kind_(Kind::Integer), int_(static_cast<int64_t>(v)) {}
  TFmtArg(double v) : kind_(Kind::Float), float_(v) {}
  TFmtArg(long double v) : kind_(Kind::Float), float_(static_cast<double>(v)) {}
  TFmtArg(char v) : kind_(Kind::Text), text_(1, v) {}
  TFmtArg(const char *v) : kind_(Kind::Text), text_(v ? v : "") {}
  TFmtArg(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
  TFmtArg(std::string_view v) : kind_(Kind::Text), text_(v) {}

  Kind kind() const { return kind_; }
  int64_t integer() const { return int_; }
  double number() const { return float_; }
  const std::string &text() const { return text_; }

private:
  Kind kind_;
  int64_t int_ = 0;
  double float_ = 0;
  std::string text_;
};

// How the connection qualifies a table with its catalog.
struct TCatalogStyle {
  bool CatalogAtStart = true;
  std::string CatalogSeparator = ".";
};

// Builds the statement text from format, args and tables ("catalog,schema,table"
// entries for %nt). False for an unknown specifier, a missing or unfitting
// argument, a table number out of range or a malformed table entry.
bool FormatSQL(std::string_view format, const std::vector<TFmtArg> &args, const std::vector<std::string> &tables,
               const TCatalogStyle &style, std::string &out);

std::string QuoteSQLName(std::string_view name);     // "name", each " doubled
std::string QuoteSQLLiteral(std::string_view text);  // 'text', each ' doubled
// Up to 15 significant digits, '.' as the point whatever the locale.
std::string FormatSQLFloat(double value);
// {d 'yyyy-mm-dd'} of a date value (days since 30 December 1899).
std::string FormatSQLDate(double date);
// The reference of one "catalog,schema,table" entry; false when malformed.
bool TableReference(std::string_view entry, const TCatalogStyle &style, std::string &out);
