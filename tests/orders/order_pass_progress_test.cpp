// The record of progress beside an order file: which file it names, what a
// torn write leaves, and the ids in hand that outlive their file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "orders/order_pass_progress.h"
#include "support/temp_dir.h"

namespace {

class Progress : public ::testing::Test {
 protected:
  void SetUp() override { Drop("H,2,A\nH,2,B\n"); }
  void TearDown() override { Release(); }
  // A new order file, renamed in as a customer's system drops it.
  void Drop(const std::string &bytes) {
    Release();
    WriteFile(path_ + ".TMP", bytes);
    std::filesystem::rename(path_ + ".TMP", path_);
  }
  int Claim() {
    Release();
    fd_ = ::open(path_.c_str(), O_RDWR);
    return fd_;
  }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Opens the record over the order file as a pass does.
  void Reopen(TOrderProgress &p) {
    std::string error;
    ASSERT_TRUE(p.Open(path_, Claim(), error)) << error;
  }

  TempDir dir_;
  std::string path_ = dir_.path() + "/ORDER.TXT";
  int fd_ = -1;
};

TEST_F(Progress, KeepsItsPlaceInTheSameFileOnlyAndTheIdsInHandAlways) {
  TOrderProgress p;
  std::string error;
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 0);
  ASSERT_TRUE(p.Complete(6, 1, error)) << error;
  ASSERT_TRUE(p.AddInHand(42, {10, 20, 0, 0}, error)) << error;
  ASSERT_TRUE(p.AddInHand(43, {99, 99, 99, 99}, error)) << error;  // the marks of the first id stay

  Reopen(p);  // as after a kill
  EXPECT_EQ(p.DoneUpTo(), 6);
  EXPECT_EQ(p.DoneLines(), 1);
  EXPECT_EQ(p.InHand(), (std::vector<int32_t>{42, 43}));
  EXPECT_EQ(p.Marks(), (std::vector<int64_t>{10, 20, 0, 0}));

  // Orders added to the same file (by a writer holding it) keep the place.
  FILE *f = std::fopen(path_.c_str(), "a");
  std::fputs("H,2,C\n", f);
  std::fclose(f);
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 6);

  // A new file starts from nothing, but the ids in hand still want taking back.
  Drop("H,2,D\n");
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 0);
  EXPECT_EQ(p.InHand(), (std::vector<int32_t>{42, 43}));
  // Taken back, they stay in hand for the order to draw again, until it is done.
  ASSERT_TRUE(p.SetTakenBack(error)) << error;
  Reopen(p);
  EXPECT_EQ(p.InHand(), (std::vector<int32_t>{42, 43}));
  EXPECT_TRUE(p.TakenBack());
  ASSERT_TRUE(p.AddInHand(42, {}, error)) << error;  // written again
  EXPECT_FALSE(p.TakenBack());
  ASSERT_TRUE(p.Complete(6, 1, error)) << error;
  Reopen(p);
  EXPECT_TRUE(p.InHand().empty());
  EXPECT_EQ(p.DoneUpTo(), 6);
}

TEST_F(Progress, TornSlotLeavesTheStepBefore) {
  TOrderProgress p;
  std::string error;
  Reopen(p);
  ASSERT_TRUE(p.Complete(6, 1, error)) << error;
  ASSERT_TRUE(p.Complete(12, 2, error)) << error;  // the newest
  p.Close();
  const std::string record = TOrderProgress::PathBeside(path_);
  int fd = ::open(record.c_str(), O_RDWR);
  ASSERT_EQ(::pwrite(fd, "garbage", 7, 1024 + 20), 7);  // inside the slot written last
  ::close(fd);
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 6);
  EXPECT_EQ(p.DoneLines(), 1);
}

}  // namespace
