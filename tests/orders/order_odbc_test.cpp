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

namespace {

using odbctest::Driver;

constexpr long long kKey = 5000000000LL;  // beyond 32 bits

// Settings of a map file: section -> key -> value, written in that order.
using MapText = std::map<std::string, std::map<std::string, std::string>>;

class OrderSource : public odbctest::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = odbctest::ScratchDir() + "/" + odbctest::UniqueName("orders-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    hdr_ = Table("hdr", "id bigint, ref varchar(20), due date, processed boolean");
    pkg_ = Table("pkg", "order_id bigint, wgt " + std::string(IsPg() ? "double precision" : "double"));
    inv_ = Table("inv", "order_id bigint, descr varchar(20)");
  }
  void TearDown() override {
    engines_.clear();
    DriverTest::TearDown();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  std::string DataSource() {
    if (IsPg()) return odbctest::PgDsn();
    const std::string dsn = dir_ + "/orders.dsn";
    ordertest::WriteWhole(dsn, "[ODBC]\nDRIVER=" + odbctest::SqliteDriverPath() + "\nDATABASE=" + sqliteFile_ + "\n");
    return dsn;
  }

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

  std::string WriteMap(const MapText &map) {
    std::string text;
    for (const auto &[section, keys] : map) {
      text += "[" + section + "]\n";
      for (const auto &[key, value] : keys) text += key + "=" + value + "\n";
    }
    const std::string path = dir_ + "/ORDERIN.MAP";
    ordertest::WriteWhole(path, text);
    return path;
  }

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
    TODBCStatement *s = db_->NewStatement(true);
    bool flag = s && s->ExecFmt("SELECT %s FROM %1t WHERE %s=%i", {"processed", "id", id}, {Ref(hdr_)}) &&
                s->FieldAsBoolean("processed");
    db_->FreeStatement(s);
    return flag;
  }

  // A new engine opened on map (kind 3); null when Open refused it.
  TOrder *OpenEngine(const MapText &map, int kind = 3, const std::string &defaults = "") {
    engines_.push_back(std::make_unique<TOrder>(&processed_, &errors_, &stop_));
    TOrder *engine = engines_.back().get();
    return engine->Open(kind, WriteMap(map), false, defaults) ? engine : nullptr;
  }

  static inline int counter_ = 0;
  std::string dir_, hdr_, pkg_, inv_;
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;
  std::vector<std::unique_ptr<TOrder>> engines_;
  ordertest::BoxRecorder ui_;
};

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
  EXPECT_EQ(engine->WhereClause, " WHERE \"processed\"=FALSE");
  EXPECT_EQ(engine->PackageSource, 1);
  EXPECT_EQ(engine->InvoiceSource, 2);

  std::map<std::string, Seen> seen;
  std::vector<double> lastWeights;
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
  const std::string defaults = dir_ + "/DEFAULT.SHP";
  ordertest::WriteWhole(defaults, "");
  MapText map = BaseMap();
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
  second->BeforeCompletion = [&](TOrder &order) { bySecond.insert(order.CurrentShipment->reference0); };
  first->BeforeCompletion = [&](TOrder &order) {
    byFirst.insert(order.CurrentShipment->reference0);
    // The other workstation makes its pass while this one builds its first order.
    if (byFirst.size() == 1) second->ProcessOrders();
  };
  first->ProcessOrders();
  std::set<std::string> all(byFirst.begin(), byFirst.end());
  for (const std::string &r : bySecond) EXPECT_TRUE(all.insert(r).second) << r << " taken twice";
  EXPECT_EQ(all.size(), size_t{kRows});
  EXPECT_EQ(byFirst.size(), 1u);
  EXPECT_EQ(processed_, kRows);
  EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes[0];
}

TEST_P(OrderSource, RowValuesFollowTheirColumnKinds) {
  Header(kKey, "a");
  MapText map = BaseMap();
  map["Field Map"] = {{"Map1 To [0]", "REFERENCE0"}, {"Map1 From [0]", "T1....ref"},
                      {"Map1 To [1]", "ID"},         {"Map1 From [1]", "T1....id"},
                      {"Map1 To [2]", "DUE"},        {"Map1 From [2]", "T1....due"},
                      {"Map1 To [3]", "DONE"},       {"Map1 From [3]", "T1....processed"},
                      {"Map1 To [4]", "GONE"},       {"Map1 From [4]", "T1....no_such_column"}};
  TOrder *engine = OpenEngine(map);
  ASSERT_NE(engine, nullptr);
  engine->LoadMapRow(1);  // the row of the query Open ran
  EXPECT_EQ(engine->MapText(1, "reference0"), "a");
  EXPECT_EQ(engine->MapText(1, "ID"), "");  // not a text column
  EXPECT_EQ(engine->MapInt(1, "ID"), static_cast<int32_t>(kKey));
  TDateTime due = 0;
  ASSERT_TRUE(platform::TryEncodeDate(2024, 3, 1, due));
  EXPECT_DOUBLE_EQ(engine->MapDate(1, "DUE"), due);
  EXPECT_FALSE(engine->MapBool(1, "DONE"));
  EXPECT_EQ(engine->MapText(1, "GONE"), "");
  EXPECT_EQ(engine->MapInt(1, "GONE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderSource, ::testing::Values(Driver::SQLite, Driver::PostgreSQL),
                         odbctest::DriverName);

}  // namespace
