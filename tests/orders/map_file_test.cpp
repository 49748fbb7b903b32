// Field maps and the query condition of order mapping files.
#include <optional>
#include <string>
#include <vector>

#include "order_test_support.h"
#include "orders/map_file.h"
#include "orders/query_condition.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/ini_file.h"
#include "support/host_fixture.h"
#include "support/recording_ui.h"
#include "support/host_globals.h"

namespace {

// The order import is checked here from its mapping file to its messages. Query lines are turned
// into an ODBC condition or refused, field maps and query lines are read from INI text, and mapped
// values are fetched by name and type. Further tests spread a total weight over the packages and
// compare the message boxes that opening unusable files produces. Most tests call the functions
// directly on data built in place; those that need files use the MapFile fixture.
TEST(QueryCondition, LinesGiveTheirODBCForm) {
  // A line is field, type, relation, text and connector. Quotes are doubled, so O'Neil becomes
  // 'O''Neil', and dates are day first: 31-12-2024 becomes {d '2024-12-31'}. The text must fit its
  // type as a whole: .5 is a Decimal, but 1.5 is no Integer and 1e5 no Decimal. Between two lines
  // the connector must be AND or OR in any letter case; after the last line it is ignored.
  struct Case {
    std::vector<TQueryLine> lines;
    const char *sql;  // null: refused
  } cases[] = {
      {{}, ""},
      {{{"name", "Character", "=", "O'Neil", ""}}, "\"name\"='O''Neil'"},
      {{{"od\"d", "Unknown", "<>", "x", ""}}, "\"od\"\"d\"<>'x'"},
      {{{"qty", "Integer", ">=", "-12", "and"}, {"wgt", "Decimal", "<", "2.5", ""}}, "\"qty\">=-12 AND \"wgt\"<2.5"},
      {{{"ok", "Logical", "=", "TRUE", "Or"}, {"ok", "Logical", "!=", "0", "junk on the last line"}},
       "\"ok\"=TRUE OR \"ok\"!=0"},
      {{{"due", "Date", ">", "31-12-2024", ""}}, "\"due\">{d '2024-12-31'}"},
      {{{"at", "Time", "<=", "08:30:00", ""}}, "\"at\"<={t '08:30:00'}"},
      {{{"ts", "DateTime", "=", "01-02-2024 10:11:12", ""}}, "\"ts\"={ts '2024-02-01 10:11:12'}"},
      {{{"name", "Character", "LIKE", "AC%", ""}}, "\"name\" LIKE 'AC%'"},
      {{{"n", "Decimal", "=", ".5", ""}}, "\"n\"=.5"},
      // refused
      {{{"", "Character", "=", "x", ""}}, nullptr},
      {{{"name", "", "=", "x", ""}}, nullptr},
      {{{"name", "Character", "", "x", ""}}, nullptr},
      {{{"name", "Memo", "=", "x", ""}}, nullptr},
      {{{"a", "Integer", "=", "1", ""}, {"b", "Integer", "=", "2", ""}}, nullptr},  // connector missing
      {{{"a", "Integer", "=", "1", "XOR"}, {"b", "Integer", "=", "2", ""}}, nullptr},
      {{{"a", "Integer", "=", "1", "OR 1=1 OR"}, {"b", "Integer", "=", "2", ""}}, nullptr},
      {{{"a", "Integer", "=1 OR 1=1 --", "1", ""}}, nullptr},
      {{{"a", "Integer", "=", "1 OR 1=1", ""}}, nullptr},
      {{{"a", "Integer", "=", "1.5", ""}}, nullptr},
      {{{"a", "Decimal", "=", "1e5", ""}}, nullptr},
      {{{"a", "Decimal", "=", ".", ""}}, nullptr},
      {{{"a", "Logical", "=", "TRUE) OR (1=1", ""}}, nullptr},
      {{{"a", "Logical", "=", "Y", ""}}, nullptr},
      {{{"a", "Date", "=", "2024-12-31", ""}}, nullptr},
      {{{"a", "Date", "=", "31'12'2024", ""}}, nullptr},
      {{{"a", "Time", "=", "8:30", ""}}, nullptr},
      {{{"a", "DateTime", "=", "31-12-2024", ""}}, nullptr},
  };
  for (const Case &c : cases) {
    // Filled beforehand to show that the result is overwritten in every case, also on refusal, so
    // no partial condition is left behind.
    std::string sql = "left over";
    const bool built = BuildODBCCondition(c.lines, sql);
    // Labels a failure with the first line of the case; the case without lines has no lines[0] to
    // read.
    const std::string first = c.lines.empty() ? "(none)" : c.lines[0].Type + " " + c.lines[0].Relation + " " +
                                                               c.lines[0].Text + " " + c.lines[0].Connector;
    // The return value is needed to tell two empty results apart: no lines give true and "", a
    // refused line gives false and "".
    EXPECT_EQ(built, c.sql != nullptr) << first;
    EXPECT_EQ(sql, c.sql ? c.sql : "") << first;
  }
}

class MapFile : public ordertest::OrderFileTest {
 protected:
  // Every call writes the same ORDERIN.MAP, so a later call replaces the earlier text. Finish
  // reading from one map before making the next.
  platform::TIniFile Ini(const std::string &text) {
    const std::string path = (dir_ / "ORDERIN.MAP").string();
    WriteFile(path, text);
    return platform::TIniFile(path);
  }
};

TEST_F(MapFile, FieldMapEntriesAndQueryLinesAreRead) {
  // Two of the Map1 entries survive, 0 and 4. Entry 1 names table 4, entry 2 has no column and
  // entry 3 has no source; these are skipped and reading goes on. Entry 6 is complete but lies
  // behind the missing number 5 and isn't taken.
  const platform::TIniFile map = Ini(
      "[Field Map]\n"
      "Map1 To [0]=reference0\nMap1 From [0]=T1....ref\n"
      "Map1 To [1]=bad table\nMap1 From [1]=T4....ref\n"
      "Map1 To [2]=no column\nMap1 From [2]=T1....\n"
      "Map1 To [3]=no from\n"
      "Map1 To [4]=st_name\nMap1 From [4]=[2]:::Ship Name\n"
      "Map1 To [6]=after a gap\nMap1 From [6]=T1....x\n"
      "Map2 To [0]=WGT\nMap2 From [0]=T3....weight\n"
      "[Query]\nQuery Lines=2\n"
      "Query Line [1] Field= ref \nQuery Line [1] Type=Character\nQuery Line [1] Relation==\n"
      "Query Line [1] Text=A\nQuery Line [1] Connector=and\n"
      "Query Line [2] Field=n\n");
  const TOrderFieldMap map1 = ReadOrderFieldMap(map, 1);
  ASSERT_EQ(map1.size(), 2u);
  // Target names are upper-cased, while source columns keep their letter case.
  EXPECT_EQ(map1[0].ToName, "REFERENCE0");
  EXPECT_EQ(map1[0].SourceTable, 1);
  EXPECT_EQ(map1[0].SourceColumn, "ref");
  EXPECT_EQ(map1[1].ToName, "ST_NAME");
  // The source may be written as "T1....ref" or "[2]:::Ship Name"; both give a table number and a
  // column.
  EXPECT_EQ(map1[1].SourceTable, 2);
  EXPECT_EQ(map1[1].SourceColumn, "Ship Name");
  const TOrderFieldMap map2 = ReadOrderFieldMap(map, 2);
  ASSERT_EQ(map2.size(), 1u);
  EXPECT_EQ(map2[0].SourceTable, 3);
  EXPECT_TRUE(ReadOrderFieldMap(map, 3).empty());

  const std::vector<TQueryLine> lines = ReadQueryLines(map);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Field, "ref");
  EXPECT_EQ(lines[0].Connector, "and");
  EXPECT_EQ(lines[1].Field, "n");
  EXPECT_EQ(lines[1].Type, "");
  // A negative count gives no lines.
  EXPECT_TRUE(ReadQueryLines(Ini("[Query]\nQuery Lines=-3\n")).empty());
}

TEST(FieldMapGetters, ValuesAnswerByTypeAndTheFirstEntryWins) {
  int32_t processed = 0, errors = 0, stop = 0;
  TOrder order(&processed, &errors, &stop);
  // Table and column are fillers here; the getters are tested on the name and the value.
  auto entry = [](const char *to, TMapValue value) {
    TOrderMapEntry e;
    e.ToName = to;
    e.SourceTable = 1;
    e.SourceColumn = "c";
    e.Value = value;
    return e;
  };
  using K = TMapValue::Kind;
  // The value's members are kind, text, integer, floating number and flag. A date sits in the same
  // member as a floating number, so only the kind tells DAY from HALF. TEXT occurs twice to show
  // that the first entry answers.
  order.Map2 = {entry("TEXT", {K::Text, "abc"}),     entry("INT", {K::Integer, "", 7}),
                entry("HALF", {K::Float, "", 0, 2.5}), entry("FLAG", {K::Boolean, "", 0, 0, true}),
                entry("DAY", {K::DateTime, "", 0, 45000.25}), entry("NONE", {}),
                entry("TEXT", {K::Text, "second"})};
  // Names are found in any letter case. A value of a kind the getter doesn't accept gives the
  // empty or zero result, as the integer does in the next check.
  EXPECT_EQ(order.MapText(2, "text"), "abc");
  EXPECT_EQ(order.MapText(2, "INT"), "");
  EXPECT_EQ(order.MapInt(2, "Int"), 7);
  // 2.5 gives 3, so the value is rounded, not cut off, and this half goes up.
  EXPECT_EQ(order.MapInt(2, "HALF"), 3);
  EXPECT_EQ(order.MapInt(2, "TEXT"), 0);
  // An integer is accepted as a floating number, but a flag is not.
  EXPECT_DOUBLE_EQ(order.MapFloat(2, "INT"), 7.0);
  EXPECT_DOUBLE_EQ(order.MapFloat(2, "HALF"), 2.5);
  EXPECT_DOUBLE_EQ(order.MapFloat(2, "FLAG"), 0.0);
  EXPECT_TRUE(order.MapBool(2, "FLAG"));
  EXPECT_FALSE(order.MapBool(2, "INT"));
  EXPECT_DOUBLE_EQ(order.MapDate(2, "DAY"), 45000.25);
  // HALF holds 2.5 in the member that dates use, yet gives 0 because its kind isn't DateTime.
  EXPECT_DOUBLE_EQ(order.MapDate(2, "HALF"), 0.0);
  EXPECT_EQ(order.MapText(2, "NONE"), "");
  EXPECT_EQ(order.MapText(2, "MISSING"), "");
  EXPECT_EQ(order.MapText(1, "TEXT"), "");  // another map
  EXPECT_EQ(order.MapText(4, "TEXT"), "");  // no such map
}

TEST(TotalWeights, TheTotalIsSpreadOverTheCount) {
  // The total is first rounded up to a whole number, each package gets the whole-number share and
  // the last one also takes the rest: 10.2 becomes 11, 11 / 3 is 3, and the last gets 3 + 2 = 5.
  // The package list is grown or cut to the count, so four packages with a count of 2 become two,
  // weighing 3 and 4. With a count of zero or less the list ends up empty, but the total is still
  // rounded up.
  struct Case {
    int32_t count;
    size_t packagesBefore;
    double total;
    std::vector<double> weights;
    double totalAfter;
  } cases[] = {
      {3, 1, 10.2, {3, 3, 5}, 11},
      {2, 4, 7, {3, 4}, 7},
      {1, 0, 0.1, {1}, 1},
      {0, 2, 10.2, {}, 11},  // no package to carry a share: no split
      {-1, 1, 3, {}, 3},
  };
  for (const Case &c : cases) {
    int32_t processed = 0, errors = 0, stop = 0;
    TOrder order(&processed, &errors, &stop);
    order.UseTotalWeights = true;
    order.CurrentShipment = std::make_unique<TNACBShipment>();
    for (size_t i = 0; i < c.packagesBefore; ++i) order.CurrentShipment->AddPackage(std::make_unique<TPackage>());
    order.CurrentShipment->pkg_count = c.count;
    order.CurrentShipment->tot_wgt = c.total;
    order.ApplyTotalWeights();
    std::vector<double> weights;
    for (const auto &p : order.CurrentShipment->Packages) weights.push_back(p->WGT);
    // Exact comparison of doubles works because every share is a whole number.
    EXPECT_EQ(weights, c.weights) << c.count << " packages, total " << c.total;
    EXPECT_DOUBLE_EQ(order.CurrentShipment->tot_wgt, c.totalAfter);
  }
  // With UseTotalWeights left unset nothing happens: no packages are added for the count of 3, and
  // 10.2 isn't rounded.
  int32_t processed = 0, errors = 0, stop = 0;
  TOrder off(&processed, &errors, &stop);
  off.CurrentShipment = std::make_unique<TNACBShipment>();
  off.CurrentShipment->pkg_count = 3;
  off.CurrentShipment->tot_wgt = 10.2;
  off.ApplyTotalWeights();
  EXPECT_TRUE(off.CurrentShipment->Packages.empty());
  EXPECT_DOUBLE_EQ(off.CurrentShipment->tot_wgt, 10.2);
}

}  // namespace

namespace {

TEST_F(MapFile, OpenSpeaksTheHostsLanguage) {
  UseTestDatabase();
  const std::string host = BuildHost("persist/host");
  ASSERT_FALSE(host.empty());
  // The language must be in the INI file before the settings object below is created from it.
  platform::TIniFile(host + "\\TOLVARIN.INI").WriteString("System Settings", "Language", "FR");
  RecordingUI ui;
  // Held in an optional so that the settings can be released before the checks, ahead of the end
  // of the scope.
  std::optional<ScopedSettings> settings(std::in_place, host + "\\TOLVARIN.INI", true);
  EXPECT_FALSE(engine_->Open(3, host + "\\NONE.MAP", false, ""));
  // Both the map and the default shipment file are missing here, and the message is about the
  // shipment file. It is expected in English although the language is FR.
  EXPECT_FALSE(engine_->Open(2, host + "\\NONE.MAP", false, host + "\\NONE.SHP"));
  // This map exists, so opening gets past the first message and fails on the kind of map instead.
  WriteFile(host + "/MAIL.MAP", "[Map Type]\nVersion=2.0\nMap Mode=2\nMap Type=1\n");
  EXPECT_FALSE(engine_->Open(3, host + "\\MAIL.MAP", false, ""));
  settings.reset();
  // The boxes are expected in the order of the three Open calls, one for each.
  EXPECT_EQ(ui.boxes, (std::vector<std::string>{
                          "Vous devez tout d'abord spécifier un fichier de correspondance existant.",
                          "Default shipment file does not exist; cannot continue with intermediate order processing.",
                          "La correspondance n'est pas un fichier de correspondance de Order In; impossible de "
                          "télécharger le fichier de correspondance"}));
  EXPECT_EQ(ui.captions, (std::vector<std::string>{"Erreur...", "Error ...", "Erreur..."}));
}

}  // namespace
