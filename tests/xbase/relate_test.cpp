// Filtered relations: rows in the selected tag's order, trimmed string
// equality, and the same rows whether the query seeks or walks.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "support/host_fixture.h"

namespace {

std::vector<long> Rows(DATA4 t, const std::string &query) {
  std::vector<long> out;
  RELATE4 r = relate4init(t);
  if (relate4querySet(r, query) != 0) {
    relate4free(r, 0);
    return {-1};
  }
  for (int rc = relate4top(r); rc == r4success; rc = relate4skip(r, 1)) out.push_back(d4recNo(t));
  relate4free(r, 0);
  return out;
}

TEST(Relations, RowsInTagOrderThatSatisfyTheQuery) {
  const std::string host = BuildHost("xbase/seek");
  ASSERT_FALSE(host.empty());
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, host + "\\ORDERS", "CUST");
  ASSERT_NE(t, nullptr);
  struct Case {
    std::string query;
    std::vector<long> rows;
  } cases[] = {
      {"CUST = \"ACME\"", {2, 4, 5}},                      // pinned: a seek, then the run of the key
      {".T. .AND. CUST = \"ACME\"", {2, 4, 5}},            // the same rows by a walk
      {"CUST = \"ACME\" .AND. AMOUNT >= 10 .AND. ZONE < 5", {2, 4}},
      {"cust = \"ACME\" .and. (SHIP_DATE = CTOD(\"02/29/2024\") .or. ZONE = 4)", {2, 4}},
      {"CUST = \"AC\"", {}},  // no prefix match
      {"CUST = \"\"", {}},    // an empty value matches only blank fields
      {"CUST >= \"B\" .AND. CUST <= \"ZED\"", {1, 3}},
      {"AMOUNT > 40", {4, 1}},
      {"UPPER(CUST) = \"ACME\"", {2, 4, 5, 6}},
      {"CUST = \"NOBODY\"", {}},
      {"CUST = " + XbLiteral("ACME\" .OR. \"X\" = \"X"), {}},
  };
  for (const Case &c : cases) EXPECT_EQ(Rows(t, c.query), c.rows) << c.query;
  EXPECT_EQ(Rows(t, "CUST = 5"), std::vector<long>{-1});  // refused
  // The relation leaves the table open.
  RELATE4 r = relate4init(t);
  EXPECT_EQ(relate4querySet(r, "ZONE = 3"), 0);
  EXPECT_EQ(relate4top(r), r4success);
  EXPECT_EQ(relate4skip(r, 1), r4eof);
  EXPECT_EQ(relate4free(r, 0), 0);
  EXPECT_EQ(d4top(t), r4success);
  // In record order without a tag.
  ASSERT_EQ(d4tagSelect(t, nullptr), 0);
  EXPECT_EQ(Rows(t, "CUST = \"ACME\""), (std::vector<long>{2, 4, 5}));
  EXPECT_EQ(Rows(t, "DELETED()"), (std::vector<long>{4}));
  d4close(t);
  CloseData(db);
}

}  // namespace
