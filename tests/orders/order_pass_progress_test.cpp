// The record of progress beside an order file: which file it names, what a
// torn write leaves, the ids in hand and the after-save steps that outlive
// their file, the legs done that a stopped pass's rest keeps, and a record of
// the earlier layout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

TEST_F(Progress, LegsDoneAndAfterSaveStepsOutliveAKill) {
  TOrderProgress p;
  std::string error;
  Reopen(p);
  ASSERT_TRUE(p.AddInHand(42, {1, 1, 1, 1}, error)) << error;
  ASSERT_TRUE(p.AddSerialsInHand({7, 8}, error)) << error;
  ASSERT_TRUE(p.LegDone(42, error)) << error;  // the outbound leg of a pair, printed
  ASSERT_TRUE(p.SetAfterSave({42, 1, 300}, error)) << error;
  Reopen(p);
  EXPECT_EQ(p.LegsDone(), 1);
  EXPECT_TRUE(p.InHand().empty());
  EXPECT_TRUE(p.SerialsInHand().empty());
  EXPECT_EQ(p.AfterSave(), (TAfterSaveSteps{42, 1, 300}));
  ASSERT_TRUE(p.SetAfterSave({}, error)) << error;
  ASSERT_TRUE(p.AddInHand(43, {}, error)) << error;
  ASSERT_TRUE(p.AddSerialsInHand({9}, error)) << error;
  Reopen(p);
  EXPECT_EQ(p.InHand(), std::vector<int32_t>{43});
  EXPECT_EQ(p.SerialsInHand(), std::vector<int32_t>{9});
  ASSERT_TRUE(p.Complete(12, 2, 43, error)) << error;  // the return leg, the order done
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 12);
  EXPECT_EQ(p.LegsDone(), 0);
  EXPECT_EQ(p.AfterSave(), (TAfterSaveSteps{43, 0, -1}));
  // A new file: the saved shipment's steps are still to be finished.
  Drop("H,2,D\n");
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 0);
  EXPECT_EQ(p.AfterSave().ShipmentId, 43);
}

TEST_F(Progress, TheRestAStoppedPassKeepsIsTheSuccessorOfItsFile) {
  TOrderProgress p;
  std::string error;
  Reopen(p);
  ASSERT_TRUE(p.Complete(6, 1, error)) << error;
  ASSERT_TRUE(p.LegDone(0, error)) << error;
  // As a stopped pass keeps the rest: a new file, named the successor, then renamed in.
  const std::string rest = path_ + ".REST";
  WriteFile(rest, "H,2,B\n");
  int fd = ::open(rest.c_str(), O_RDWR);
  ASSERT_TRUE(p.SetSuccessor(fd, error)) << error;
  ::close(fd);
  std::filesystem::rename(rest, path_);
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 0);
  EXPECT_EQ(p.LegsDone(), 1);  // the first order of the rest keeps its leg done
  // Any other new file does not.
  Drop("H,2,C\n");
  Reopen(p);
  EXPECT_EQ(p.LegsDone(), 0);
}

// FNV-1a, as the record's checksum.
std::string SlotOfEarlierLayout(const std::string &body) {
  uint32_t h = 2166136261u;
  for (unsigned char c : body) h = (h ^ c) * 16777619u;
  std::string slot = body + " " + std::to_string(h) + "\n";
  slot.resize(256, ' ');
  return slot;
}

TEST_F(Progress, ARecordOfTheEarlierLayoutKeepsItsPlace) {
  struct stat st{};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  struct statx sx{};
  ASSERT_EQ(::statx(AT_FDCWD, path_.c_str(), 0, STATX_BTIME, &sx), 0);
  const int64_t born = (sx.stx_mask & STATX_BTIME)
                           ? int64_t(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec
                           : int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const std::string file = std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + std::to_string(born);
  // Sequence 5 at 0, the newer 6 at 256: two ids in hand.
  WriteFile(TOrderProgress::PathBeside(path_), SlotOfEarlierLayout("ORDERPRG1 5 " + file + " 6 1 0 0") +
                                                   SlotOfEarlierLayout("ORDERPRG1 6 " + file + " 6 1 2 42 43 1 9"));
  TOrderProgress p;
  std::string error;
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 6);
  EXPECT_EQ(p.InHand(), (std::vector<int32_t>{42, 43}));
  EXPECT_EQ(p.Marks(), std::vector<int64_t>{9});
  EXPECT_FALSE(p.TakenBack());
  EXPECT_EQ(p.LegsDone(), 0);
  ASSERT_TRUE(p.Complete(12, 2, error)) << error;
  Reopen(p);
  EXPECT_EQ(p.DoneUpTo(), 12);
  EXPECT_TRUE(p.InHand().empty());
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
