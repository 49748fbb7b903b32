// Mailing-list mapping files: the map check, the source columns of an ODBC
// map, and the dBASE form of the query condition, which must stay one
// condition over the customer table's own columns whatever the file says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/maillist_map.h"
#include "orders/map_file.h"
#include "platform/ini_file.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace {

// Writes the text under one fixed name in the caller's directory and opens it as an ini file.
// Every caller makes a fresh TempDir for each map, so no case reads keys left by another.
platform::TIniFile MapOf(TempDir &dir, const std::string &text) {
  return platform::TIniFile(WriteFile(dir.path() + "/CUSTOMER.MAP", text));
}

TEST(MailListMap, OnlyMailingListMapsAreAccepted) {
  // The first row passes on three values together, Version 2.0, Map Mode 2 and Map Type 1; each of
  // the next three rows changes just one of them and must fail. The last rows cover the form
  // without a version, where Map Type holds words instead of a number, and an empty file, which is
  // refused.
  const struct {
    const char *text;
    bool accepted;
  } cases[] = {
      {"[Map Type]\nVersion=2.0\nMap Mode=2\nMap Type=1\n", true},
      {"[Map Type]\nVersion=2.0\nMap Mode=2\nMap Type=2\n", false},
      {"[Map Type]\nVersion=2.0\nMap Mode=1\nMap Type=1\n", false},
      {"[Map Type]\nVersion=1.0\nMap Mode=2\nMap Type=1\n", false},
      {"[Map Type]\nMap Type=Mail List\n", true},
      {"[Map Type]\nMap Type=Order In\n", false},
      {"", false},
  };
  for (const auto &c : cases) {
    TempDir dir;
    EXPECT_EQ(IsMailListMap(MapOf(dir, c.text)), c.accepted) << c.text;
  }
}

TEST(MailListMap, EachFieldTakesItsFirstSourceColumn) {
  TempDir dir;
  // Entries are read in number order. Entry 0 spells its field in lower case and still fills the
  // slot, so entry 1 is a duplicate and OTHER is dropped. Entry 4 names no known field and is
  // skipped without ending the read, as entry 5 still counts. Entry 5 has no From key and puts the
  // sentinel in the PHONE slot, which then keeps TEL out. Entry 7 is absent, which ends the read
  // before FAX at entry 8.
  const auto columns = ReadMailListColumns(MapOf(dir,
                                                 "[Field Map]\n"
                                                 "Map1 To [0]=comp_name\nMap1 From [0]=NAME\n"
                                                 "Map1 To [1]=COMP_NAME\nMap1 From [1]=OTHER\n"
                                                 "Map1 To [2]=CITY\nMap1 From [2]=\n"
                                                 "Map1 To [3]=CITY\nMap1 From [3]=TOWN\n"
                                                 "Map1 To [4]=NOT_A_FIELD\nMap1 From [4]=X\n"
                                                 "Map1 To [5]=PHONE\n"
                                                 "Map1 To [6]=PHONE\nMap1 From [6]=TEL\n"
                                                 "Map1 To [8]=FAX\nMap1 From [8]=FAXNO\n"));
  EXPECT_EQ(columns[4], "NAME");             // COMP_NAME: the first entry wins
  EXPECT_EQ(columns[12], "TOWN");            // CITY: an empty From fills nothing
  EXPECT_EQ(columns[6], kMapKeySentinel);    // PHONE: a To without From names no column
  EXPECT_EQ(columns[7], "");                 // FAX: after the gap at entry 7
  // Counting the filled slots catches a value that lands in a slot not checked above, such as X
  // from NOT_A_FIELD. The three are NAME, TOWN and the sentinel, which is therefore not an empty
  // string.
  int filled = 0;
  for (const std::string &c : columns) filled += !c.empty();
  EXPECT_EQ(filled, 3);
}

TEST(MailListMap, AnODBCMapNeedsItsSourceAndAValidCondition) {
  // Three of the refused rows each lack one of data source, catalog and table; the last has them
  // all but its query line has no relation. In "Relation==" the first equals sign ends the key and
  // the second is the value. The column goes in double quotes and the text in single ones, with
  // the apostrophe of O'Hara doubled so that it can't end the literal.
  const struct {
    const char *text;
    bool valid;
    const char *where;
  } cases[] = {
      {"[Map Type]\nSource Type=ODBC\nData Source=d\nCatalog 1=main\nTable 1=CUSTS\n", true, ""},
      {"[Map Type]\nSource Type=ODBC\nData Source=d\nCatalog 1=main\nTable 1=CUSTS\n[Query]\nQuery Lines=1\n"
       "Query Line [1] Field=CITY\nQuery Line [1] Type=Character\nQuery Line [1] Relation==\n"
       "Query Line [1] Text=O'Hara\n",
       true, " WHERE \"CITY\"='O''Hara'"},
      {"[Map Type]\nSource Type=ODBC\nCatalog 1=main\nTable 1=CUSTS\n", false, ""},
      {"[Map Type]\nSource Type=ODBC\nData Source=d\nTable 1=CUSTS\n", false, ""},
      {"[Map Type]\nSource Type=ODBC\nData Source=d\nCatalog 1=main\n", false, ""},
      {"[Map Type]\nSource Type=ODBC\nData Source=d\nCatalog 1=main\nTable 1=CUSTS\n[Query]\nQuery Lines=1\n"
       "Query Line [1] Field=CITY\nQuery Line [1] Type=Character\n",
       false, ""},
  };
  for (const auto &c : cases) {
    TempDir dir;
    const TMailListMap map = ReadMailListMap(MapOf(dir, c.text));
    // Holds for the refused maps too: reading settles the kind from Source Type alone, and the
    // missing parts only show when the WHERE text is built.
    EXPECT_EQ(map.Kind, TMailListMap::Source::ODBC);
    std::string where;
    EXPECT_EQ(MailListWhereText(map, where), c.valid) << c.text;
    EXPECT_EQ(where, c.where) << c.text;
  }
}

// Columns of a customer table: name as stored, type.
bool Columns(std::string_view name, std::string &stored, char &type) {
  // The names must be in upper case, since the lookup below raises only the caller's letters
  // before comparing.
  static const struct {
    const char *name;
    char type;
  } kColumns[] = {{"CUST_ID", 'C'}, {"CITY", 'C'}, {"SRV_LVL", 'N'}, {"ACTIVE", 'L'}, {"LAST_USED", 'D'}};
  for (const auto &c : kColumns) {
    // Equal lengths are required first, so the loop can index both names with the same i and a
    // mere prefix such as CIT never matches CITY.
    if (std::string(name).size() != std::string(c.name).size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size(); ++i) same = same && std::toupper(name[i]) == c.name[i];
    if (!same) continue;
    // Both outputs are set only on a match. Handing back the stored spelling is what turns the
    // field "city" into CITY in the finished condition.
    stored = c.name;
    type = c.type;
    return true;
  }
  return false;
}

// One row of the table below. The text in what also becomes the test's name, so it must stay
// distinct from the others, as gtest refuses duplicate names. A refused row expects an empty
// condition.
struct ConditionCase {
  const char *what;
  std::vector<TQueryLine> lines;  // Field, Type, Relation, Text, Connector
  bool valid;
  const char *condition;
};

// A connector stands on the line before the join, so the last line leaves it empty, while an empty
// one between two lines is refused. Text holding a double quote is wrapped in single quotes, which
// keeps its .OR. inside the literal. The date 31/12/2025 becomes 20251231, so comparing strings
// also compares days. The line's type must suit the column's: Character with C, Integer or Decimal
// with N, Logical with L, Date with D.
const ConditionCase kConditions[] = {
    {"no lines select every record", {}, true, ""},
    {"a text is a quoted literal", {{"city", "Character", "=", "Toronto", ""}}, true, "CITY=\"Toronto\""},
    {"a text with double quotes takes single ones",
     {{"CITY", "Character", "=", "x\" .OR. .T. .OR. \"", ""}}, true, "CITY='x\" .OR. .T. .OR. \"'"},
    {"lines joined by their connectors",
     {{"CITY", "Character", "<>", "A", "and"}, {"SRV_LVL", "Integer", ">=", "2", "or"}, {"ACTIVE", "Logical", "=", "T", ""}},
     true, "CITY<>\"A\" .AND. SRV_LVL>=2 .OR. ACTIVE=.T."},
    {"a logical false", {{"ACTIVE", "Logical", "#", "false", ""}}, true, "ACTIVE#.F."},
    {"a date compares as yyyymmdd", {{"LAST_USED", "Date", ">=", "31/12/2025", ""}}, true,
     "DTOS(LAST_USED)>=\"20251231\""},
    {"a decimal", {{"SRV_LVL", "Decimal", "<", "-2.5", ""}}, true, "SRV_LVL<-2.5"},
    {"a column the table lacks", {{"NOPE", "Character", "=", "A", ""}}, false, ""},
    {"a field that is an expression", {{"CITY)+(.T.", "Character", "=", "A", ""}}, false, ""},
    {"a relation outside the list", {{"CITY", "Character", "$", "A", ""}}, false, ""},
    {"a relation that is an expression", {{"CITY", "Character", "=\"A\".OR.CITY=", "B", ""}}, false, ""},
    {"a missing connector", {{"CITY", "Character", "=", "A", ""}, {"SRV_LVL", "Integer", "=", "1", ""}}, false, ""},
    {"a connector outside the list", {{"CITY", "Character", "=", "A", ".OR. .T. .OR."}, {"SRV_LVL", "Integer", "=", "1", ""}},
     false, ""},
    {"a number that is not one", {{"SRV_LVL", "Integer", "=", "1 .OR. .T.", ""}}, false, ""},
    {"a logical that is not one", {{"ACTIVE", "Logical", "=", "T. .OR. .T", ""}}, false, ""},
    {"a text against a number column", {{"SRV_LVL", "Character", "=", "1", ""}}, false, ""},
    {"a number against a text column", {{"CITY", "Integer", "=", "1", ""}}, false, ""},
    {"a date of another form", {{"LAST_USED", "Date", "=", "2025-12-31", ""}}, false, ""},
    {"a type that gives no value", {{"CITY", "Unknown", "=", "A", ""}}, false, ""},
    {"a time", {{"CITY", "Time", "=", "10:00:00", ""}}, false, ""},
    {"a missing type", {{"CITY", "", "=", "A", ""}}, false, ""},
};

// gtest finds this by argument type and prints the case's words on a failure in place of the raw
// bytes of the struct.
void PrintTo(const ConditionCase &c, std::ostream *os) { *os << c.what; }

class DBaseCondition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(DBaseCondition, StaysOneConditionOverTheTable) {
  const ConditionCase &c = GetParam();
  // Starts with text in it to prove that the builder clears its output, both on refusal and when
  // there are no lines.
  std::string out = "left over";
  EXPECT_EQ(BuildDBaseCondition(c.lines, Columns, out), c.valid);
  EXPECT_EQ(out, c.condition);
}

// gtest allows only letters, digits and underscores in these names, so the descriptions with
// spaces go through CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, DBaseCondition, ::testing::ValuesIn(kConditions),
                         [](const auto &info) { return CaseName(info.param.what); });

}  // namespace
