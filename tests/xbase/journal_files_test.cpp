// Where index journals appear in the host's folders: only beside an index
// that has been changed, from its first change on (kept for the next, holding
// nothing to apply); never beside an index that is only read.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "platform/xbase/cdx_journal.h"
#include "support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesEndingWith(const std::string &root, const std::string &end) {
  std::vector<std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
      out.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(JournalFiles, OnlyBesideAnIndexThatIsBeingChanged) {
  const std::string host = BuildHost("complete/host");
  ASSERT_FALSE(host.empty());
  EXPECT_EQ(FilesEndingWith(host, "-journal"), std::vector<std::string>{}) << "left by building the installation";

  // Every table read through every tag, all open at once.
  CODE4 db = OpenData();
  std::vector<DATA4> open;
  size_t tags = 0;
  for (const std::string &table : FilesEndingWith(host, ".DBF")) {
    DATA4 t = mOpen(db, host + "/" + table, nullptr);
    ASSERT_NE(t, nullptr) << table << ": " << code4lastError(db);
    open.push_back(t);
    for (const std::string &tag : xbase::TagNames(t)) {
      ++tags;
      d4tagSelect(t, tag.c_str());
      for (int r = d4top(t), n = 0; r == r4success && n < 50; r = d4skip(t, 1), ++n) {
      }
      d4bottom(t);
      d4seek(t, "NO SUCH KEY");
    }
  }
  EXPECT_GT(tags, 10u);
  EXPECT_EQ(FilesEndingWith(host, "-journal"), std::vector<std::string>{}) << "beside indexes only read";

  // A change makes the journal of its own index, and no other.
  DATA4 shipments = mOpen(db, host + "/SHIPMENT", nullptr);
  ASSERT_NE(shipments, nullptr) << code4lastError(db);
  ASSERT_EQ(d4appendBlank(shipments), r4success) << code4lastError(db);
  ASSERT_TRUE(ireplace(shipments, "SHIPMENTID", 990001));
  ASSERT_EQ(d4unlock(shipments), 0) << code4lastError(db);
  EXPECT_EQ(FilesEndingWith(host, "-journal"), std::vector<std::string>{"SHIPMENT.CDX-journal"});
  for (DATA4 t : open) d4close(t);
  d4close(shipments);
  EXPECT_EQ(FilesEndingWith(host, "-journal"), std::vector<std::string>{"SHIPMENT.CDX-journal"})
      << "kept for the next change";
  EXPECT_FALSE(xbase::cdx::Journal(host + "/SHIPMENT.CDX").HasValid()) << "a closed change left to apply";

  // The next change takes it again; an index only read still makes none.
  shipments = mOpen(db, host + "/SHIPMENT", nullptr);
  ASSERT_EQ(d4appendBlank(shipments), r4success) << code4lastError(db);
  ASSERT_TRUE(ireplace(shipments, "SHIPMENTID", 990002));
  d4close(shipments);
  EXPECT_EQ(FilesEndingWith(host, "-journal"), std::vector<std::string>{"SHIPMENT.CDX-journal"});
  DATA4 found = mOpen(db, host + "/SHIPMENT", "SHIPMENTID");
  EXPECT_EQ(d4seekDouble(found, 990002), r4success);
  EXPECT_EQ(d4seekDouble(found, 990001), r4success);
  d4close(found);
  CloseData(db);
}

}  // namespace
