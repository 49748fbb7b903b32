// Order mapping files over real ODBC sources (SQLite, and PostgreSQL when the
// test services run): opening a map, passes over unprocessed rows, two
// engines on one table.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "odbc_test_support.h"
#include "order_test_support.h"
#include "support/recording_ui.h"

namespace {

using odbctest::Driver;

// Ids are built as kKey plus a small offset. Cut to 32 bits, 5000000000 would become 705032704 and
// the lookups by key would find no details, so the tests notice a key that passes through a
// narrower integer on its way.
constexpr long long kKey = 5000000000LL;  // beyond 32 bits

// Settings of a map file: section -> key -> value, written in that order.
using MapText = std::map<std::string, std::map<std::string, std::string>>;

// Fixture for one driver: SetUp creates a scratch directory and the header, package and
// invoice-line tables, BaseMap describes them as a map file, and OpenEngine writes that map and
// opens an engine on it. Tests add rows with Header, Package and Line, and watch each order
// through the engine's BeforeCompletion callback. All engines of a test report into the same
// counters and stop flag.
class OrderSource : public odbctest::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it must be
    // tested here before any table is created. dir_ is still empty then, which TearDown relies on.
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = odbctest::ScratchDir() + "/" + odbctest::UniqueName("orders-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    hdr_ = Table("hdr", "id bigint, ref varchar(20), due date, processed boolean");
    // PostgreSQL has no type called plain "double", hence the two spellings. No foreign key is
    // declared, so details can be inserted without a header or before it.
    pkg_ = Table("pkg", "order_id bigint, wgt " + std::string(IsPg() ? "double precision" : "double"));
    inv_ = Table("inv", "order_id bigint, descr varchar(20)");
  }
  void TearDown() override {
    // Engines are destroyed before the base TearDown runs, so none is still working on the source
    // while it cleans up. The directory goes last, and the error_code overload keeps a failed
    // removal from throwing out of the teardown.
    engines_.clear();
    DriverTest::TearDown();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // For SQLite the answer is the path of a file DSN, rewritten with the same text at each call;
  // for PostgreSQL it is the data source given by the test support.
  std::string DataSource() {
    if (IsPg()) return odbctest::PgDsn();
    const std::string dsn = dir_ + "/orders.dsn";
    WriteFile(dsn, "[ODBC]\nDRIVER=" + odbctest::SqliteDriverPath() + "\nDATABASE=" + sqliteFile_ + "\n");
    return dsn;
  }

  // Key Field 1 is the header's key, and Key Fields 2 and 3 are the columns of tables 2 and 3 that
  // must equal it. In the field map, "MapN To [i]" and "MapN From [i]" form a pair, and the T1, T2
  // or T3 in front of a column tells which table it comes from. Tests get their own copy and
  // change single keys in it.
  MapText BaseMap() {
    return {{"Map Type",
             {{"Version", "2.0"}, {"Map Mode", "2"}, {"Map Type", "3"}, {"Data Source", DataSource()},
              {"LogIn", IsPg() ? "postgres" : ""}, {"Password", ""}, {"Catalog 1", Catalog()},
              {"Table 1", hdr_}, {"Catalog 2", Catalog()}, {"Table 2", pkg_}, {"Catalog 3", Catalog()},
              {"Table 3", inv_}, {"Processed Field", "processed"}, {"Key Field 1", "id"},
              {"Key Field 2", "order_id"}, {"Key Field 3", "order_id"}}},
            {"Field Map",
             {{"Map1 To [0]", "REFERENCE0"}, {"Map1 From [0]", "T1....ref"}, {"Map2 To [0]", "WGT"},
              {"Map2 From [0]", "T2....wgt"}, {"Map3 To [0]", "DESCRIPTION"}, {"Map3 From [0]", "T3....descr"}}}};
  }

  // The path is the same at every call, so a new map replaces the one before it. The file is only
  // read back correctly by an engine opened straight after writing, which is how OpenEngine uses
  // it.
  std::string WriteMap(const MapText &map) {
    std::string text;
    for (const auto &[section, keys] : map) {
      text += "[" + section + "]\n";
      for (const auto &[key, value] : keys) text += key + "=" + value + "\n";
    }
    const std::string path = dir_ + "/ORDERIN.MAP";
    WriteFile(path, text);
    return path;
  }

  // The values are positional and must follow the column order given to Table in SetUp. Every row
  // gets the due date 2024-03-01, which RowValuesFollowTheirColumnKinds compares against.
  void Header(long long id, const std::string &ref, bool processed = false) {
    Sql("INSERT INTO " + QuoteSQLName(hdr_) + " VALUES (" + std::to_string(id) + ", '" + ref + "', " +
        (IsPg() ? "DATE '2024-03-01'" : "'2024-03-01'") + ", " + (processed ? "TRUE" : "FALSE") + ")");
  }
  void Package(long long id, double wgt) {
    Sql("INSERT INTO " + QuoteSQLName(pkg_) + " VALUES (" + std::to_string(id) + ", " + std::to_string(wgt) + ")");
  }
  void Line(long long id, const std::string &descr) {
    Sql("INSERT INTO " + QuoteSQLName(inv_) + " VALUES (" + std::to_string(id) + ", '" + descr + "')");
  }
  bool ProcessedFlag(long long id) {
    // The flag is read through the fixture's db_, not through the engine, so a mark counts only
    // once it can be seen from outside the engine. The two %s and the %i take the three values in
    // order, and %1t takes the table. A null statement or a failed query also reads as false.
    TODBCStatement *s = db_->NewStatement(true);
    bool flag = s && s->ExecFmt("SELECT %s FROM %1t WHERE %s=%i", {"processed", "id", id}, {Ref(hdr_)}) &&
                s->FieldAsBoolean("processed");
    db_->FreeStatement(s);
    return flag;
  }

  // A new engine opened on map (kind 3); null when Open refused it.
  TOrder *OpenEngine(const MapText &map, int kind = 3, const std::string &defaults = "") {
    // The engine is stored before Open is tried, so a refused one stays in engines_, where a test
    // can still examine it through engines_.back().
    engines_.push_back(std::make_unique<TOrder>(&processed_, &errors_, &stop_));
    TOrder *engine = engines_.back().get();
    return engine->Open(kind, WriteMap(map), false, defaults) ? engine : nullptr;
  }

  static inline int counter_ = 0;
  std::string dir_, hdr_, pkg_, inv_;
  // Engines hold the addresses of these three, so they are declared before engines_ and outlive
  // it. With two engines open, processed_ is the sum of both.
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;
  std::vector<std::unique_ptr<TOrder>> engines_;
  RecordingUI ui_;
};

// What one order looked like inside BeforeCompletion. The equality operator lets EXPECT_EQ compare
// whole maps of these.
struct Seen {
  size_t packages = 0, lines = 0;
  bool markedBefore = false;
  bool operator==(const Seen &o) const {
    return packages == o.packages && lines == o.lines && markedBefore == o.markedBefore;
  }
};

TEST_P(OrderSource, PassReadsUnprocessedRowsWithTheirDetailsByKey) {
  Header(kKey, "a");
  Header(kKey + 1, "b");
  Header(kKey + 2, "done", true);
  Package(kKey, 1.5);
  Package(kKey, 2.5);
  Package(kKey + 1, 3);
  Package(kKey + 2, 4);
  Line(kKey, "shirts");
  Line(kKey + 2, "socks");
  TOrder *engine = OpenEngine(BaseMap());
  ASSERT_NE(engine, nullptr) << (ui_.boxes.empty() ? "" : ui_.boxes[0]);
  // Without query lines, the condition is the processed flag alone. The sources are zero-based
  // table positions: 1 stands for Table 2 and 2 for Table 3.
  EXPECT_EQ(engine->WhereClause, " WHERE \"processed\"=FALSE");
  EXPECT_EQ(engine->PackageSource, 1);
  EXPECT_EQ(engine->InvoiceSource, 2);

  std::map<std::string, Seen> seen;
  std::vector<double> lastWeights;
  // The callback runs once the order's details are loaded and before it is completed. By then the
  // header row must already be marked, so ProcessedFlag is expected to be true. MapFloat(2, ...)
  // reads the package row loaded last: 2.5 for order a, which has packages of 1.5 and 2.5, and 3
  // for order b.
  engine->BeforeCompletion = [&](TOrder &order) {
    const long long id = order.MapText(1, "REFERENCE0") == "a" ? kKey : kKey + 1;
    seen[order.CurrentShipment->reference0] = {order.CurrentShipment->Packages.size(),
                                               order.CurrentShipment->InvoiceLines.size(), ProcessedFlag(id)};
    lastWeights.push_back(order.MapFloat(2, "WGT"));
  };
  stop_ = 1;  // reset by the pass
  engine->ProcessOrders();
  const std::map<std::string, Seen> expected = {{"a", {2, 1, true}}, {"b", {1, 0, true}}};
  EXPECT_EQ(seen, expected);
  // The weights are sorted because the test does not depend on which header is processed first.
  std::sort(lastWeights.begin(), lastWeights.end());
  EXPECT_EQ(lastWeights, (std::vector<double>{2.5, 3}));  // the last package row of each order
  EXPECT_EQ(processed_, 2);

  seen.clear();
  engine->ProcessOrders();  // every row is processed now
  EXPECT_TRUE(seen.empty());
  Header(kKey + 3, "c");  // a row added between passes is found by the next one
  engine->ProcessOrders();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.count("c"), 1u);
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_P(OrderSource, IntermediateProcessingQueriesNoDetailTables) {
  Header(kKey, "a");
  Package(kKey, 1);
  Line(kKey, "x");
  // An empty defaults file is enough, but it has to exist: Open refuses kind 2 without one.
  const std::string defaults = dir_ + "/DEFAULT.SHP";
  WriteFile(defaults, "");
  MapText map = BaseMap();
  // The map's own type has to agree with the kind passed to Open; a type 3 map opened as kind 2 is
  // refused.
  map["Map Type"]["Map Type"] = "2";
  TOrder *engine = OpenEngine(map, 2, defaults);
  ASSERT_NE(engine, nullptr);
  std::vector<size_t> lines;
  engine->BeforeCompletion = [&](TOrder &order) { lines.push_back(order.CurrentShipment->InvoiceLines.size()); };
  engine->ProcessOrders();
  EXPECT_EQ(lines, std::vector<size_t>{0});
  EXPECT_TRUE(ProcessedFlag(kKey));
}

TEST_P(OrderSource, TwoEnginesOnOneTableNeverTakeTheSameRow) {
  constexpr int kRows = 6;
  for (int i = 0; i < kRows; ++i) Header(kKey + i, "r" + std::to_string(i));
  TOrder *first = OpenEngine(BaseMap());
  TOrder *second = OpenEngine(BaseMap());
  ASSERT_TRUE(first && second);
  std::multiset<std::string> byFirst, bySecond;
  // Both engines are open before either makes its pass. The second one's pass runs whole inside
  // the first one's callback: the first has taken one row, the second takes the other five, and on
  // return the first must find those five gone even if its own query had listed them. Hence
  // byFirst holds 1 and processed_ is 1 + 5 = 6.
  second->BeforeCompletion = [&](TOrder &order) { bySecond.insert(order.CurrentShipment->reference0); };
  first->BeforeCompletion = [&](TOrder &order) {
    byFirst.insert(order.CurrentShipment->reference0);
    // The other workstation makes its pass while this one builds its first order.
    if (byFirst.size() == 1) second->ProcessOrders();
  };
  first->ProcessOrders();
  std::set<std::string> all(byFirst.begin(), byFirst.end());
  // insert answers false for a name already present, so this catches a row taken by both engines
  // as well as one the second took twice.
  for (const std::string &r : bySecond) EXPECT_TRUE(all.insert(r).second) << r << " taken twice";
  EXPECT_EQ(all.size(), size_t{kRows});
  EXPECT_EQ(byFirst.size(), 1u);
  EXPECT_EQ(processed_, kRows);
  EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes[0];
}

TEST_P(OrderSource, AFlagThatCannotBeWrittenEndsThePassWithItsMessage) {
  Header(kKey, "a");
  // The source refuses every update of the table.
  const std::string refuse = odbctest::UniqueName("refuse");
  // The trigger fires on UPDATE only, so the engine can still select the row and fails just when
  // it sets the flag. PostgreSQL needs a function for the trigger to call, while SQLite raises the
  // error in the trigger body.
  if (IsPg()) {
    Sql("CREATE FUNCTION " + refuse + "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'read only'; END $$ "
        "LANGUAGE plpgsql");
    Sql("CREATE TRIGGER " + refuse + " BEFORE UPDATE ON " + QuoteSQLName(hdr_) + " FOR EACH ROW EXECUTE FUNCTION " +
        refuse + "()");
  } else {
    Sql("CREATE TRIGGER " + refuse + " BEFORE UPDATE ON " + QuoteSQLName(hdr_) +
        " BEGIN SELECT RAISE(ABORT, 'read only'); END");
  }
  TOrder *engine = OpenEngine(BaseMap());
  ASSERT_NE(engine, nullptr);
  engine->BeforeCompletion = [](TOrder &) { ADD_FAILURE() << "an order was built from an unmarked row"; };
  engine->ProcessOrders();
  EXPECT_EQ(ui_.boxes, std::vector<std::string>{
                           "Unable to write to the \"Processed\" field in your source table; operation is cancelled."});
  EXPECT_EQ(ui_.captions, std::vector<std::string>{"ODBC Source Table Error..."});
  EXPECT_EQ(processed_, 0);
  EXPECT_FALSE(ProcessedFlag(kKey));
  // The engine goes first, so that nothing it may still hold on the table can delay the drop.
  // CASCADE removes the trigger along with the function.
  engines_.clear();
  if (IsPg()) Sql("DROP FUNCTION " + refuse + "() CASCADE");
}

TEST_P(OrderSource, StopIsTestedBeforeEachRow) {
  for (int i = 0; i < 3; ++i) Header(kKey + i, "r" + std::to_string(i));
  TOrder *engine = OpenEngine(BaseMap());
  ASSERT_NE(engine, nullptr);
  int built = 0;
  engine->BeforeCompletion = [&](TOrder &) {
    // Setting the flag here does not cancel the order in progress, which still counts as
    // processed; it keeps the pass from taking a second row. The condition holds for the first
    // order only, so the next pass runs through the remaining two.
    if (++built == 1) stop_ = 1;  // pressed while the first order completes
  };
  engine->ProcessOrders();
  EXPECT_EQ(built, 1);
  EXPECT_EQ(processed_, 1);
  engine->ProcessOrders();  // the flag is reset: the rest come now
  EXPECT_EQ(built, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ProcessedFlag(kKey + i));
}

TEST_P(OrderSource, FloatingPointKeysSelectTheirDetails) {
  const std::string real = IsPg() ? "double precision" : "double";
  // hdr_ and pkg_ now name the new tables. Header cannot fill this one, which has no due column,
  // so the rows are inserted directly.
  hdr_ = Table("fhdr", "id " + real + ", ref varchar(20), processed boolean");
  pkg_ = Table("fpkg", "order_id " + real + ", wgt " + real);
  // A key of 2.5 is exact in binary, so equality can be relied on; turned into an integer it would
  // match neither of its packages. The key 3 covers a whole number held in a floating-point
  // column.
  Sql("INSERT INTO " + QuoteSQLName(hdr_) + " VALUES (2.5, 'half', FALSE)");
  Sql("INSERT INTO " + QuoteSQLName(hdr_) + " VALUES (3, 'whole', FALSE)");
  Sql("INSERT INTO " + QuoteSQLName(pkg_) + " VALUES (2.5, 1)");
  Sql("INSERT INTO " + QuoteSQLName(pkg_) + " VALUES (2.5, 2)");
  Sql("INSERT INTO " + QuoteSQLName(pkg_) + " VALUES (3, 1)");
  MapText map = BaseMap();
  map["Map Type"]["Table 1"] = hdr_;
  map["Map Type"]["Table 2"] = pkg_;
  map["Map Type"].erase("Table 3");
  // The Map3 entry draws from T3, which is no longer given, so it is dropped together with Table
  // 3.
  map["Field Map"].erase("Map3 To [0]");
  TOrder *engine = OpenEngine(map);
  ASSERT_NE(engine, nullptr);
  std::map<std::string, size_t> packages;
  engine->BeforeCompletion = [&](TOrder &order) {
    packages[order.CurrentShipment->reference0] = order.CurrentShipment->Packages.size();
  };
  engine->ProcessOrders();
  EXPECT_EQ(packages, (std::map<std::string, size_t>{{"half", 2}, {"whole", 1}}));
}

TEST_P(OrderSource, RowValuesFollowTheirColumnKinds) {
  Header(42, "a");
  MapText map = BaseMap();
  // The whole section is replaced, so only columns of table 1 are mapped here, the last of them
  // one that does not exist.
  map["Field Map"] = {{"Map1 To [0]", "REFERENCE0"}, {"Map1 From [0]", "T1....ref"},
                      {"Map1 To [1]", "ID"},         {"Map1 From [1]", "T1....id"},
                      {"Map1 To [2]", "DUE"},        {"Map1 From [2]", "T1....due"},
                      {"Map1 To [3]", "DONE"},       {"Map1 From [3]", "T1....processed"},
                      {"Map1 To [4]", "GONE"},       {"Map1 From [4]", "T1....no_such_column"}};
  TOrder *engine = OpenEngine(map);
  ASSERT_NE(engine, nullptr);
  // No pass is run: Open leaves its query on the first row, and LoadMapRow copies that row's
  // values for the Map functions.
  engine->LoadMapRow(1);  // the row of the query Open ran
  // Target names are found regardless of case. A value asked for as the wrong kind, or from a
  // column the table lacks, comes back as an empty text or 0 rather than as an error.
  EXPECT_EQ(engine->MapText(1, "reference0"), "a");
  EXPECT_EQ(engine->MapText(1, "ID"), "");  // not a text column
  EXPECT_EQ(engine->MapInt(1, "ID"), 42);
  EXPECT_DOUBLE_EQ(engine->MapFloat(1, "ID"), 42.0);
  TDateTime due = 0;
  ASSERT_TRUE(platform::TryEncodeDate(2024, 3, 1, due));
  EXPECT_DOUBLE_EQ(engine->MapDate(1, "DUE"), due);
  EXPECT_FALSE(engine->MapBool(1, "DONE"));
  EXPECT_EQ(engine->MapText(1, "GONE"), "");
  EXPECT_EQ(engine->MapInt(1, "GONE"), 0);
}

constexpr const char *kNotOrderIn = "The MAP is not an Order In MAP file; cannot load MAP file.";
constexpr const char *kInvalid = "Cannot load MAP file; invalid MAP file.";
// Open also gives this message when the connection succeeds but its first query fails or finds no
// row, as the cases with an unknown processed field or an unmet condition show.
constexpr const char *kCannotConnect = "Cannot connect to ODBC data source; processing is terminated.";

// A change to the base map: a value, or the key removed (null).
struct Change {
  // A null value removes the key's line from the map, while an empty value leaves the line with
  // nothing after the equals sign. The cases use both.
  const char *section, *key, *value;
};

// Query line i as five keys.
std::vector<Change> QueryLine(int i, const char *field, const char *type, const char *relation, const char *text,
                              const char *connector) {
  static std::vector<std::string> keep;  // the key texts outlive the table of cases
  std::vector<Change> out;
  const std::pair<const char *, const char *> parts[] = {
      {"] Field", field}, {"] Type", type}, {"] Relation", relation}, {"] Text", text}, {"] Connector", connector}};
  for (const auto &[suffix, value] : parts) {
    // The suffix begins with the closing bracket because the number comes before it: for i = 1 the
    // first key is "Query Line [1] Field".
    keep.push_back("Query Line [" + std::to_string(i) + suffix);
    out.push_back({"Query", nullptr, value});
  }
  for (size_t k = 0; k < 5; ++k) out[k].key = keep[keep.size() - 5 + k].c_str();
  return out;
}

// Changes are applied in order, so where both lists set the same key, the one from b wins.
std::vector<Change> Join(std::vector<Change> a, const std::vector<Change> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A suite of its own, so that it can be instantiated for fewer drivers than OrderSource while
// sharing the fixture.
class MapFiles : public OrderSource {};

TEST_P(MapFiles, ValidAndInvalidMapsAndTheirMessages) {
  // Open needs a row to find, so this header decides the condition cases: ref = "a" matches it and
  // the map opens, while ref = "zz" matches nothing and ends in kCannotConnect. No pass is run, so
  // the row stays unprocessed for every case.
  Header(kKey, "a");
  // The count says how many query lines belong to the condition, so it goes with as many QueryLine
  // calls.
  const std::vector<Change> oneLine = {{"Query", "Query Lines", "1"}};
  const std::vector<Change> twoLines = {{"Query", "Query Lines", "2"}};
  struct Case {
    const char *what;
    std::vector<Change> changes;
    const char *message;  // null: Open answers True
    int kind = 3;
  } cases[] = {
      {"current form", {}, nullptr},
      {"advanced map opened for intermediate processing", {}, kNotOrderIn, 2},
      {"version 1.0", {{"Map Type", "Version", "1.0"}}, kNotOrderIn},
      {"map mode 1", {{"Map Type", "Map Mode", "1"}}, kNotOrderIn},
      {"map mode missing", {{"Map Type", "Map Mode", nullptr}}, kNotOrderIn},
      {"mailing-list map", {{"Map Type", "Map Type", "1"}}, kNotOrderIn},
      {"older form over ODBC",
       {{"Map Type", "Version", nullptr}, {"Map Type", "Map Type", "Order In"}, {"Map Type", "Source Type", "ODBC"}},
       nullptr},
      {"older form over DBF",
       {{"Map Type", "Version", nullptr}, {"Map Type", "Map Type", "Order In"}, {"Map Type", "Source Type", "DBF"}},
       kNotOrderIn},
      {"table 2 without its key", {{"Map Type", "Key Field 2", nullptr}}, kInvalid},
      {"table 3 without its key", {{"Map Type", "Key Field 3", ""}}, kInvalid},
      {"details without the header key", {{"Map Type", "Key Field 1", nullptr}}, kInvalid},
      {"no detail tables need no key",
       {{"Map Type", "Table 2", nullptr}, {"Map Type", "Table 3", nullptr}, {"Map Type", "Key Field 1", nullptr}},
       nullptr},
      {"no processed field", {{"Map Type", "Processed Field", nullptr}}, kInvalid},
      {"no data source", {{"Map Type", "Data Source", nullptr}}, kInvalid},
      {"no table 1", {{"Map Type", "Table 1", ""}}, kInvalid},
      {"no catalog 1", {{"Map Type", "Catalog 1", nullptr}}, kInvalid},
      {"unknown data source", {{"Map Type", "Data Source", "no_such_source"}}, kCannotConnect},
      {"unknown processed field", {{"Map Type", "Processed Field", "no_such_flag"}}, kCannotConnect},
      {"condition on text", Join(oneLine, QueryLine(1, "ref", "Character", "=", "a", "")), nullptr},
      {"condition on a date", Join(oneLine, QueryLine(1, "due", "Date", ">=", "01-03-2024", "")), nullptr},
      {"condition that no row meets", Join(oneLine, QueryLine(1, "ref", "Character", "=", "zz", "")),
       kCannotConnect},
      {"empty connector on the last line",
       Join(Join(twoLines, QueryLine(1, "ref", "Character", "=", "a", "or")),
            QueryLine(2, "id", "Integer", ">", "0", "")),
       nullptr},
      {"empty connector before the last line",
       Join(Join(twoLines, QueryLine(1, "ref", "Character", "=", "a", "")),
            QueryLine(2, "id", "Integer", ">", "0", "")),
       kInvalid},
      {"unknown type", Join(oneLine, QueryLine(1, "ref", "Memo", "=", "a", "")), kInvalid},
      {"missing relation", Join(oneLine, QueryLine(1, "ref", "Character", "", "a", "")), kInvalid},
      // Conditions built to widen the query: refused, or quoted into a plain value.
      {"relation that injects", Join(oneLine, QueryLine(1, "ref", "Character", "<>'' OR 1=1 OR ref=", "a", "")),
       kInvalid},
      {"number that injects", Join(oneLine, QueryLine(1, "id", "Integer", "=", "0 OR 1=1", "")), kInvalid},
      {"flag that injects", Join(oneLine, QueryLine(1, "processed", "Logical", "=", "TRUE OR TRUE", "")), kInvalid},
      {"date that injects", Join(oneLine, QueryLine(1, "due", "Date", "=", "01-01-2024'} OR {d '", "")), kInvalid},
      {"connector that injects",
       Join(Join(twoLines, QueryLine(1, "ref", "Character", "=", "zz", "OR 1=1 OR")),
            QueryLine(2, "ref", "Character", "=", "zz", "")),
       kInvalid},
      {"text that injects stays a value",
       Join(oneLine, QueryLine(1, "ref", "Character", "=", "zz' OR 'x'='x", "")), kCannotConnect},
      {"column that injects stays a name",
       Join(oneLine, QueryLine(1, "ref\" IS NOT NULL OR \"ref", "Character", "=", "zz", "")), kCannotConnect},
  };
  // Needed by the one case of kind 2: without the file, Open would complain about the missing
  // defaults and the map type would not be what is tested.
  const std::string defaults = dir_ + "/DEFAULT.SHP";
  WriteFile(defaults, "");
  for (const Case &c : cases) {
    MapText map = BaseMap();
    for (const Change &change : c.changes) {
      // Indexing creates the "Query" section when a case first needs it, as the base map has none.
      if (change.value)
        map[change.section][change.key] = change.value;
      else
        map[change.section].erase(change.key);
    }
    ui_.Clear();
    TOrder *engine = OpenEngine(map, c.kind, defaults);
    EXPECT_EQ(engine != nullptr, c.message == nullptr) << c.what;
    // A refusal must show exactly one box, and a successful Open none; the Clear above keeps the
    // boxes of earlier cases out of the comparison.
    EXPECT_EQ(ui_.boxes, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.what;
    if (c.message) {
      EXPECT_EQ(ui_.captions, std::vector<std::string>{"Error..."}) << c.what;
    }
    if (engine) {
      EXPECT_TRUE(engine->SourceIsODBC) << c.what;
    }
    if (!engine) {
      // A refused engine must not keep a connection, even where the source was reached and only
      // the query failed.
      EXPECT_EQ(engines_.back()->Connection, nullptr) << c.what;
    }
  }
  EXPECT_TRUE(ui_.exclamation);
}

TEST_P(MapFiles, OpenChecksKindFilesAndSources) {
  // One engine is used for several Open calls, and the boxes are not cleared between them, so
  // their indexes below count across the calls. Kind 4 is refused without any message.
  TOrder order(&processed_, &errors_, &stop_);
  EXPECT_FALSE(order.Open(4, dir_ + "/ORDER.TXT", true, ""));
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_FALSE(order.Open(2, dir_ + "/ORDER.TXT", true, dir_ + "/NONE.SHP"));
  EXPECT_EQ(ui_.boxes.at(0),
            "Default shipment file does not exist; cannot continue with intermediate order processing.");
  EXPECT_EQ(ui_.captions.at(0), "Error ...");
  // ORDER.TXT is never created in this test: for a text source, Open accepts a file that is not
  // there yet, and it keeps the path as given, backslash included. A map file, in contrast, has to
  // exist.
  EXPECT_TRUE(order.Open(3, dir_ + "\\ORDER.TXT", true, ""));
  EXPECT_EQ(order.OrderFilePath, dir_ + "\\ORDER.TXT");
  EXPECT_EQ(order.Mode, 3);
  EXPECT_FALSE(order.SourceIsODBC);
  EXPECT_FALSE(order.Open(3, dir_ + "/NONE.MAP", false, ""));
  EXPECT_EQ(ui_.boxes.at(1), "You must first specify an existing MAP file.");
  EXPECT_EQ(ui_.boxes.size(), 2u);

  // Details drawn from the other table when a table is not given.
  Header(kKey, "a");
  MapText map = BaseMap();
  map["Map Type"].erase("Table 3");
  // Map3 has to draw from a table that is still given. With Table 3 gone, packages and invoice
  // lines both come from Table 2, position 1; further down, with Table 2 gone, both come from
  // Table 3, position 2.
  map["Field Map"]["Map3 From [0]"] = "T2....wgt";
  TOrder *engine = OpenEngine(map);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->PackageSource, 1);
  EXPECT_EQ(engine->InvoiceSource, 1);
  map = BaseMap();
  map["Map Type"].erase("Table 2");
  map["Field Map"]["Map2 From [0]"] = "T3....descr";
  engine = OpenEngine(map);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->PackageSource, 2);
  EXPECT_EQ(engine->InvoiceSource, 2);
}

// GoogleTest instantiates each suite by its own name, so deriving from OrderSource does not bring
// in its drivers, and the OrderSource tests are not repeated under MapFiles.
INSTANTIATE_TEST_SUITE_P(Drivers, MapFiles, ::testing::Values(Driver::SQLite), odbctest::DriverName);

INSTANTIATE_TEST_SUITE_P(Drivers, OrderSource, ::testing::Values(Driver::SQLite, Driver::PostgreSQL),
                         odbctest::DriverName);

}  // namespace
