// Seeks, tag order and tags kept current, on tables built from fixtures.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "support/host_fixture.h"

namespace {

class Seek : public ::testing::Test {
protected:
  void SetUp() override {
    host_ = BuildHost("xbase/seek");
    ASSERT_FALSE(host_.empty());
    db_ = OpenData();
  }
  void TearDown() override { CloseData(db_); }
  DATA4 Open(const char *table, const char *tag) {
    DATA4 t = mOpen(db_, host_ + "\\" + table, tag);
    EXPECT_NE(t, nullptr) << code4lastError(db_);
    return t;
  }
  // Record numbers in the selected order.
  static std::vector<long> Walk(DATA4 t) {
    std::vector<long> out;
    for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) out.push_back(d4recNo(t));
    return out;
  }
  std::string host_;
  CODE4 db_ = nullptr;
};

TEST_F(Seek, CharacterKeysMatchTheWholeKey) {
  DATA4 t = Open("orders", "cust");  // tag names in any case
  ASSERT_NE(t, nullptr);
  struct Case {
    const char *key;
    int result;
    long recno;
  } cases[] = {
      {"ACME", r4success, 2},      // the first of equal keys
      {"ACME    ", r4success, 2},  // blanks pad the key anyway
      {"AC", r4after, 2},          // a prefix is not a match
      {"", r4after, 2},            // nor is the empty key
      {"ACMEX", r4after, 1},       // next greater: BETA
      {"ACME     X", r4after, 1},  // longer than the key, excess not blank
      {"ACME      ", r4success, 2},
      {"BETA", r4success, 1},
      {"acme", r4success, 6},  // case matters (bytes)
      {"zzz", r4eof, 0},       // past the end: no record current
  };
  for (const Case &c : cases) {
    EXPECT_EQ(d4seek(t, c.key), c.result) << '"' << c.key << '"';
    EXPECT_EQ(d4recNo(t), c.recno) << '"' << c.key << '"';
  }
  EXPECT_EQ(GetField(t, "BETA", "ZONE"), "1");
  EXPECT_EQ(GetField(t, "BET", "ZONE"), "");
  EXPECT_EQ(GetField(t, "ZZZ", "ZONE"), "");
  d4close(t);
}

TEST_F(Seek, SeekNextWalksEqualKeysInRecordOrder) {
  DATA4 t = Open("ORDERS", "CUST");
  ASSERT_NE(t, nullptr);
  std::vector<long> seen;
  for (int r = d4seek(t, "ACME"); r == r4success; r = d4seekNext(t, "ACME")) seen.push_back(d4recNo(t));
  EXPECT_EQ(seen, (std::vector<long>{2, 4, 5}));  // the deleted row 4 stays visible
  EXPECT_EQ(d4recNo(t), 1);                          // stopped on the next key (BETA)
  // From a record without the key, seekNext seeks.
  ASSERT_EQ(d4go(t, 3), 0);
  EXPECT_EQ(d4seekNext(t, "ACME"), r4success);
  EXPECT_EQ(d4recNo(t), 2);
  // At the end of the last run.
  EXPECT_EQ(d4seek(t, "acme"), r4success);
  EXPECT_EQ(d4seekNext(t, "acme"), r4eof);
  EXPECT_EQ(d4recNo(t), 0);
  d4close(t);
}

TEST_F(Seek, NumericDateAndLogicalTags) {
  DATA4 t = Open("ORDERS", "AMOUNT");
  ASSERT_NE(t, nullptr);
  struct Case {
    double key;
    int result;
    long recno;
  } amounts[] = {{10, r4success, 2}, {11, r4after, 1},   {-100, r4after, 3},
                 {0, r4success, 6},  {1000, r4eof, 0},   {150.25, r4success, 4}};
  for (const Case &c : amounts) {
    EXPECT_EQ(d4seekDouble(t, c.key), c.result) << c.key;
    EXPECT_EQ(d4recNo(t), c.recno) << c.key;
  }
  EXPECT_EQ(d4seekDouble(t, 10), r4success);
  EXPECT_EQ(d4seekNextDouble(t, 10), r4success);
  EXPECT_EQ(d4recNo(t), 5);
  EXPECT_EQ(d4seekNextDouble(t, 10), r4after);
  EXPECT_EQ(d4seek(t, "42.1"), r4success);  // numeric text on a numeric tag
  EXPECT_EQ(d4recNo(t), 1);
  EXPECT_EQ(Walk(t), (std::vector<long>{3, 6, 2, 5, 1, 4}));

  // Date tags: "yyyymmdd" text, or the Julian day number as a double.
  ASSERT_EQ(d4tagSelect(t, "ship_date"), 0);
  EXPECT_EQ(d4seek(t, "20240229"), r4success);
  EXPECT_EQ(d4recNo(t), 2);
  EXPECT_EQ(d4seekDouble(t, 2460370), r4success);  // 2024-02-29
  EXPECT_EQ(d4recNo(t), 2);
  EXPECT_EQ(d4seek(t, "20240101"), r4after);
  EXPECT_EQ(d4recNo(t), 4);
  EXPECT_EQ(d4seek(t, ""), r4success);  // the blank date sorts first
  EXPECT_EQ(d4recNo(t), 3);
  EXPECT_EQ(d4seek(t, "20250101"), r4eof);

  ASSERT_EQ(d4tagSelect(t, "MAIN"), 0);
  for (const char *key : {"T", "t"}) {
    EXPECT_EQ(d4seek(t, key), r4success) << key;
    EXPECT_EQ(d4recNo(t), 2) << key;
  }
  EXPECT_EQ(d4seek(t, "F"), r4success);
  EXPECT_EQ(d4recNo(t), 1);
  EXPECT_NE(d4tagSelect(t, "NOSUCH"), 0);
  d4close(t);
}

TEST_F(Seek, RangeTableGivesTheRangeHoldingTheKey) {
  DATA4 t = Open("POSTAL", "POSTAL_TO");
  ASSERT_NE(t, nullptr);
  struct Case {
    const char *key;
    int result;
    const char *zone;
  } cases[] = {{"A0A9Z9", r4success, "1"}, {"A5B", r4after, "2"}, {"A0A", r4after, "1"},
               {"", r4after, "0"},  // '*' sorts before digits and letters, after blank
               {"C1A", r4eof, ""}};
  for (const Case &c : cases) {
    EXPECT_EQ(d4seek(t, c.key), c.result) << c.key;
    EXPECT_EQ(fetch(t, "ZONE"), c.zone) << c.key;
  }
  // Past the end, the caller takes the last record.
  EXPECT_EQ(d4bottom(t), r4success);
  EXPECT_EQ(fetch(t, "POSTAL_TO"), "B9Z9Z9");
  d4close(t);
}

TEST_F(Seek, OrdersFollowTheSelectedTag) {
  DATA4 t = Open("ORDERS", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Walk(t), (std::vector<long>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(d4seek(t, "ACME"), r4eof);  // no tag selected
  ASSERT_EQ(d4tagSelect(t, "AMTDESC"), 0);
  EXPECT_EQ(Walk(t), (std::vector<long>{4, 1, 5, 2, 6, 3}));
  EXPECT_EQ(d4seekDouble(t, 42.1), r4success);
  EXPECT_EQ(d4recNo(t), 1);
  EXPECT_EQ(d4seekDouble(t, 20), r4after);  // the next key in descending order
  EXPECT_EQ(d4recNo(t), 5);
  ASSERT_EQ(d4tagSelect(t, "LIVE"), 0);  // FOR .NOT. DELETED()
  EXPECT_EQ(Walk(t), (std::vector<long>{5, 2, 6, 1, 3}));
  EXPECT_EQ(d4bottom(t), r4success);
  EXPECT_EQ(d4recNo(t), 3);
  EXPECT_EQ(d4skip(t, -2), r4success);
  EXPECT_EQ(d4recNo(t), 6);
  ASSERT_EQ(d4tagSelect(t, nullptr), 0);
  EXPECT_EQ(d4bottom(t), r4success);
  EXPECT_EQ(d4recNo(t), 6);
  EXPECT_EQ(mOpen(db_, host_ + "/ORDERS", "NOSUCH"), nullptr);
  EXPECT_NE(code4lastError(db_).find("NOSUCH"), std::string::npos);
  d4close(t);
}

TEST_F(Seek, WritesKeepEveryTagCurrent) {
  DATA4 t = Open("ORDERS", "CUST");
  DATA4 other = Open("ORDERS", "LIVE");  // a second handle sees the changes
  ASSERT_NE(t, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(d4seek(t, "BETA"), r4success);
  ASSERT_TRUE(replace(t, "CUST", "ACME"));
  EXPECT_EQ(d4seek(t, "BETA"), r4after);
  std::vector<long> acme;
  for (int r = d4seek(t, "ACME"); r == r4success; r = d4seekNext(t, "ACME")) acme.push_back(d4recNo(t));
  EXPECT_EQ(acme, (std::vector<long>{1, 2, 4, 5}));

  // An appended record enters every tag with blank keys, then its values.
  ASSERT_EQ(d4appendBlank(t), r4success);
  EXPECT_EQ(d4recNo(t), 7);
  EXPECT_EQ(d4seek(t, ""), r4success);
  EXPECT_EQ(d4recNo(t), 7);
  ASSERT_EQ(d4go(t, 7), r4success);
  ASSERT_TRUE(replace(t, "CUST", "NEW"));
  ASSERT_TRUE(dreplace(t, "AMOUNT", 5));
  ASSERT_TRUE(replace(t, "SHIP_DATE", "20240301"));
  EXPECT_EQ(d4seek(t, "NEW"), r4success);
  EXPECT_EQ(d4recNo(t), 7);
  ASSERT_EQ(d4tagSelect(t, "AMOUNT"), 0);
  EXPECT_EQ(d4seekDouble(t, 5), r4success);
  EXPECT_EQ(d4recNo(t), 7);

  // Deleting leaves the FOR .NOT. DELETED() tag; recalling brings it back.
  EXPECT_EQ(d4seek(other, "NEW     20240301"), r4success);
  ASSERT_EQ(d4delete(t), 0);
  EXPECT_EQ(d4seek(other, "NEW     20240301"), r4after);
  EXPECT_EQ(d4recNo(other), 3);
  ASSERT_EQ(d4recall(t), 0);
  EXPECT_EQ(d4seek(other, "NEW     20240301"), r4success);
  EXPECT_EQ(d4recNo(other), 7);
  // A write to a field outside every key leaves the current position alone.
  ASSERT_TRUE(ireplace(other, "ZONE", 9));
  EXPECT_EQ(d4skip(other, 1), r4success);
  EXPECT_EQ(fetch(other, "CUST"), "ZED");
  d4close(other);
  d4close(t);
}

TEST_F(Seek, ASkipFindsItsPlaceAfterAnotherHandleMovedTheKey) {
  DATA4 t = Open("ORDERS", "CUST");
  DATA4 other = Open("ORDERS", nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(d4seek(t, "BETA"), r4success);  // record 1; next in order: ZED (3)
  ASSERT_EQ(d4go(other, 1), r4success);
  ASSERT_TRUE(replace(other, "CUST", "AAA"));  // record 1 leaves its place in the tag
  EXPECT_EQ(d4skip(t, 1), r4success);
  EXPECT_EQ(d4recNo(t), 3);
  EXPECT_EQ(d4skip(t, -1), r4success);  // back over the place where BETA was
  EXPECT_EQ(d4recNo(t), 5);
  d4close(other);
  d4close(t);
}

}  // namespace
