// Tolerant single-field access against a table that lacks some fields.
#include "config/tolerant_fields.h"

#include <gtest/gtest.h>

#include "settings_test_support.h"

using settings_test::Environment;
using settings_test::Folder;
using settings_test::Host;

namespace {

// The old shipper table (no TRADEQUILL, E_INV, DDG_IATA, SH_COUNTRY columns),
// open on its one record.
struct OldShipper {
  // The environment supplies the database handle, so it must exist before mOpen runs. The checks
  // use EXPECT because the ASSERT forms return from the function, which a constructor does not
  // allow.
  OldShipper() : host("party_host"), env(program.path()) {
    table = mOpen(CodeBaseHandle, host.HostPath("old") + "\\SHIPPER", "SHIPPER_ID");
    EXPECT_NE(table, nullptr);
    EXPECT_EQ(d4seek(table, "OLD1"), r4success);
  }
  // The destructor body runs before the members are destroyed, so the table is closed while the
  // database and the folder still exist.
  ~OldShipper() { d4close(table); }
  Host host;
  Folder program;
  Environment env;
  DATA4 table = nullptr;
};

}  // namespace

// Each default differs from what the record holds, so the result shows which of the two was
// returned. TRADEQUILL is read with both defaults to show that the answer follows the argument.
// Field names match in any case.
TEST(TolerantFields, ReadsGiveTheFieldOrTheDefault) {
  OldShipper s;
  EXPECT_EQ(SafeFetch(s.table, "SH_NAME", "x"), "Old Shipper");
  EXPECT_EQ(SafeFetch(s.table, "sh_name", "x"), "Old Shipper");
  EXPECT_EQ(SafeFetch(s.table, "SH_COUNTRY", "none"), "none");
  EXPECT_EQ(SafeIFetch(s.table, "BOL_NUM", -1), 12);
  EXPECT_EQ(SafeIFetch(s.table, "E_INV", -1), -1);
  EXPECT_EQ(SafeDFetch(s.table, "CSE_GRP_BY", -1.5), 1.0);
  EXPECT_EQ(SafeDFetch(s.table, "FREIGHT", -1.5), -1.5);
  EXPECT_TRUE(SafeTFetch(s.table, "IDG_IATA", false));
  EXPECT_TRUE(SafeTFetch(s.table, "TRADEQUILL", true));
  EXPECT_FALSE(SafeTFetch(s.table, "TRADEQUILL", false));
  EXPECT_TRUE(HasField(s.table, "sh_postal"));
  EXPECT_FALSE(HasField(s.table, "DDG_IATA"));
}

// The accessors may change the handle's field-name error setting while they work but must put back
// what they found, whether it was on or off and whether the field exists or not.
TEST(TolerantFields, FieldNameReportIsRestored) {
  OldShipper s;
  for (int before : {1, 0}) {
    SCOPED_TRACE(before);
    code4errFieldName(CodeBaseHandle, before);
    EXPECT_EQ(SafeIFetch(s.table, "NO_FIELD", 7), 7);
    // Writing to a missing field is skipped and still reported as success.
    EXPECT_TRUE(SafeReplace(s.table, "NO_FIELD", "x"));
    EXPECT_EQ(SafeIFetch(s.table, "BOL_NUM", 7), 12);
    // The call returns the previous setting, so it serves as the read; the 1 it stores is replaced
    // at the start of the next pass.
    EXPECT_EQ(code4errFieldName(CodeBaseHandle, 1), before);
  }
}

TEST(TolerantFields, WritesOfMissingFieldsChangeNothing) {
  OldShipper s;
  const std::string path = s.host.HostPath("old") + "\\SHIPPER";
  const std::string before = ReadFile(platform::ResolveTablePath(path));
  EXPECT_TRUE(SafeReplace(s.table, "SH_COUNTRY", "US"));
  EXPECT_TRUE(SafeDReplace(s.table, "FREIGHT", 2.5));
  EXPECT_TRUE(SafeIReplace(s.table, "E_INV", 1));
  EXPECT_TRUE(SafeTReplace(s.table, "TRADEQUILL", true));
  // Closing writes out anything still buffered, so the comparison below sees the final bytes. The
  // pointer is then cleared so that the destructor does not get a closed handle.
  d4close(s.table);
  s.table = nullptr;
  EXPECT_EQ(ReadFile(platform::ResolveTablePath(path)), before);
}

TEST(TolerantFields, WritesOfPresentFields) {
  OldShipper s;
  EXPECT_TRUE(SafeReplace(s.table, "SH_CITY", "Laval"));
  EXPECT_TRUE(SafeIReplace(s.table, "BOL_NUM", 4000));
  EXPECT_TRUE(SafeDReplace(s.table, "CSE_GRP_BY", 0));
  EXPECT_TRUE(SafeTReplace(s.table, "IDG_IATA", false));
  // The column already holds 0 from the write above, and the refused 123 must leave it so, which
  // is checked after reopening.
  EXPECT_FALSE(SafeIReplace(s.table, "CSE_GRP_BY", 123));  // does not fit N 1: refused
  d4close(s.table);
  // Reopening makes the values come from the file and not from the old record buffer. No tag is
  // chosen, so d4top simply goes to the table's one record, and the destructor closes this new
  // handle.
  s.table = mOpen(CodeBaseHandle, s.host.HostPath("old") + "\\SHIPPER", nullptr);
  ASSERT_EQ(d4top(s.table), r4success);
  EXPECT_EQ(fetch(s.table, "SH_CITY"), "Laval");
  EXPECT_EQ(ifetch(s.table, "BOL_NUM"), 4000);
  EXPECT_EQ(ifetch(s.table, "CSE_GRP_BY"), 0);
  EXPECT_FALSE(tfetch(s.table, "IDG_IATA"));
}
