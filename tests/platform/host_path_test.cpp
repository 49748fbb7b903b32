/*
 * Resolves Windows-style paths, with backslashes and in any letter case, to the names that really
 * exist on a case-sensitive disk. The tests build small folder trees, resolve paths against them
 * and compare the spelling that comes back. Several tests concern remembered answers: they set
 * folder times into the past, resolve once, change the folder and resolve again. The last test
 * covers how the program's own folder is found. The current folder, PATH and the program path are
 * process-wide, so the tests that change them put them back.
 */
#include "platform/host_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

using namespace platform;

namespace {

TEST(HostPath, BackslashPathsReachTablesInAnyCase) {
  const char *onDisk[] = {"dir/name.dbf", "dir/NAME.DBF", "Dir/Name.Dbf", "DIR/name.DBF"};
  for (const char *file : onDisk) {
    SCOPED_TRACE(file);
    // A fresh root for each spelling, so only one candidate exists on disk and the expected answer
    // is unambiguous.
    TempDir root;
    const std::string expected = root.Write(file, "x");
    // Doubled and mixed separators must count as one. The table resolver gets no extension and has
    // to supply it, while the plain resolver is given ".DBF".
    for (const std::string host : {"\\DIR\\\\NAME", "\\DIR\\NAME", "/dir/name", "\\\\dir//Name"}) {
      SCOPED_TRACE(host);
      EXPECT_EQ(ResolveTablePath(root.path() + host), expected);
      EXPECT_EQ(ResolveHostPath(root.path() + host + ".DBF"), expected);
    }
  }
}

TEST(HostPath, ResolutionRules) {
  TempDir root;
  root.Write("Data/Exact.ini", "x");
  // Differs from the file above only in case. For "exact.Ini", which matches neither exactly,
  // EXACT.INI wins because 'X' sorts before 'x' in byte order.
  root.Write("Data/EXACT.INI", "y");
  root.Write("Data/ship.shp", "z");
  root.Write("Data/order.txt", "w");
  const std::string r = root.path();
  struct {
    const char *what;
    std::string host;
    std::string expected;
    // Chooses ResolveTablePath, which adds ".DBF" to a name without an extension, over
    // ResolveHostPath.
    bool table;
  } cases[] = {
      {"exact match wins over other cases", r + "\\Data\\EXACT.INI", r + "/Data/EXACT.INI", false},
      {"exact match of the other spelling", r + "\\Data\\Exact.ini", r + "/Data/Exact.ini", false},
      {"several case matches: first by name", r + "\\data\\exact.Ini", r + "/Data/EXACT.INI", false},
      {"extension kept for tables", r + "\\DATA\\SHIP.SHP", r + "/Data/ship.shp", true},
      {"missing file keeps its spelling", r + "\\data\\New.ini", r + "/Data/New.ini", false},
      {"new table is NAME.DBF", r + "\\data\\NEWTAB", r + "/Data/NEWTAB.DBF", true},
      {"missing folder keeps the rest", r + "\\Nope\\Sub\\x.txt", r + "/Nope/Sub/x.txt", false},
      {"trailing separator kept once", r + "\\data\\\\", r + "/Data/", false},
      {"doubled separator after a defaulted directory", r + "/Data/\\ORDER.TXT", r + "/Data/order.txt", false},
      {"root", "\\", "/", false},
      {"empty", "", "", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.table ? ResolveTablePath(c.host) : ResolveHostPath(c.host), c.expected);
  }
}

// Folders stamped well in the past, so that a remembered answer is kept and
// only a change to the folder can make it wrong.
void Age(const std::string &dir) {
  // Access time and modification time, both one billion seconds after the epoch, which falls in
  // 2001.
  const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), old, 0), 0);
}

TEST(HostPath, RememberedAnswersFollowChangesToTheFolders) {
  TempDir root;
  const std::string r = root.path();
  root.Write("Data/EXACT.INI", "x");
  root.Write("Data/Other.txt", "x");
  // Each row gives the answer before and after one change to the disk. The rows share one root and
  // run in order, so the loop first repairs what an earlier row altered.
  struct {
    const char *what;
    std::string host;
    std::function<void()> change;
    std::string before, after;
  } cases[] = {
      {"a missing table appears in another case", r + "\\data\\customer",
       [&] { root.Write("Data/CUSTOMER.DBF", "x"); }, r + "/Data/customer.DBF", r + "/Data/CUSTOMER.DBF"},
      {"the exact spelling appears beside a case match", r + "\\Data\\Exact.ini",
       [&] { root.Write("Data/Exact.ini", "y"); }, r + "/Data/EXACT.INI", r + "/Data/Exact.ini"},
      {"a case match is removed", r + "\\DATA\\other.TXT",
       [&] { std::filesystem::remove(r + "/Data/Other.txt"); }, r + "/Data/Other.txt", r + "/Data/other.TXT"},
      {"an exact file is replaced by another case", r + "\\Data\\Other.txt",
       [&] { std::filesystem::rename(r + "/Data/Other.txt", r + "/Data/OTHER.TXT"); }, r + "/Data/Other.txt",
       r + "/Data/OTHER.TXT"},
      {"a folder is renamed", r + "\\data\\x.dbf",
       [&] { std::filesystem::rename(r + "/Data", r + "/DATA"); }, r + "/Data/x.dbf", r + "/DATA/x.dbf"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (!std::filesystem::exists(r + "/Data")) std::filesystem::rename(r + "/DATA", r + "/Data");
    // One row deletes this file and the next one needs it again.
    if (!std::filesystem::exists(r + "/Data/Other.txt")) root.Write("Data/Other.txt", "x");
    // Left behind by the row that renames Other.txt; it would otherwise remain as a second
    // spelling. Removing a file that is absent is no error here.
    std::filesystem::remove(r + "/Data/OTHER.TXT");
    // Aging has to come after the repairs above, because creating, renaming or removing an entry
    // gives its folder a new modification time.
    Age(r);
    Age(r + "/Data");
    // A last component without a dot, such as "\customer", marks a table; "\Exact.ini" goes to the
    // plain resolver.
    const bool table = c.host.substr(c.host.rfind('\\')).find('.') == std::string::npos;
    const auto resolve = [&] { return table ? ResolveTablePath(c.host) : ResolveHostPath(c.host); };
    EXPECT_EQ(resolve(), c.before);
    EXPECT_EQ(resolve(), c.before);  // remembered
    c.change();
    // No cache is cleared by hand: the change to the folder alone must make the old answer lapse.
    EXPECT_EQ(resolve(), c.after);
  }
}

// A caller that opens the file at once makes the last check itself: when its
// open finds nothing, the checked resolution walks afresh.
TEST(HostPath, AFileToOpenIsCheckedByTheOpen) {
  TempDir root;
  const std::string r = root.path();
  root.Write("Data/TABLE.DBF", "x");
  Age(r);
  Age(r + "/Data");
  const HostFile first = FindTableFile(r + "\\data\\table");
  EXPECT_EQ(first.path, r + "/Data/TABLE.DBF");
  EXPECT_TRUE(first.found);
  // A file that is not there still yields a path, with the folder in its disk spelling and the
  // file name as the caller wrote it, ready for creating it.
  const HostFile missing = FindHostFile(r + "\\data\\table.cdx");
  EXPECT_EQ(missing.path, r + "/Data/table.cdx");
  EXPECT_FALSE(missing.found);

  // Replaced by another spelling (a rename within the folder moves its stamp).
  std::filesystem::rename(r + "/Data/TABLE.DBF", r + "/Data/table.dbf");
  EXPECT_EQ(FindTableFile(r + "\\data\\table").path, r + "/Data/table.dbf");
  // Removed from a folder reached by exact names alone: the remembered answer
  // stands until the open finds nothing, then the checked one is fresh.
  root.Write("Exact/FILE.TXT", "x");
  Age(r + "/Exact");
  EXPECT_TRUE(FindHostFile(r + "/Exact/FILE.TXT").found);
  std::filesystem::remove(r + "/Exact/FILE.TXT");
  // Still true although the file is gone: the Find functions may answer from memory, so found is a
  // hint that the caller's open has to confirm.
  EXPECT_TRUE(FindHostFile(r + "/Exact/FILE.TXT").found);
  // The path is the same whether or not the file exists, since a missing name keeps its spelling.
  // The call matters for its side effect: it walks the disk again and replaces the remembered
  // answer, so the next Find reports the file as missing.
  EXPECT_EQ(ResolveHostPath(r + "/Exact/FILE.TXT"), r + "/Exact/FILE.TXT");
  EXPECT_FALSE(FindHostFile(r + "/Exact/FILE.TXT").found);
}

TEST(HostPath, RelativePathsResolveFromTheCurrentFolder) {
  TempDir root;
  root.Write("Sub/File.TXT", "x");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  // The result stays relative; only the case and the separators change.
  EXPECT_EQ(ResolveHostPath("sub\\file.txt"), "Sub/File.TXT");
  std::filesystem::current_path(old);
}

TEST(HostPath, FileExistsAndDelete) {
  TempDir root;
  root.Write("Dir/A.TXT", "x");
  EXPECT_TRUE(FileExists(root.path() + "\\dir\\a.txt"));
  EXPECT_FALSE(FileExists(root.path() + "\\dir"));  // a folder is no file
  EXPECT_FALSE(FileExists(root.path() + "\\dir\\b.txt"));
  EXPECT_TRUE(DeleteHostFile(root.path() + "\\DIR\\A.txt"));
  EXPECT_FALSE(FileExists(root.path() + "\\dir\\a.txt"));
  EXPECT_FALSE(DeleteHostFile(root.path() + "\\dir\\a.txt"));
}

TEST(ProgramDir, OverrideArgv0AndSymlink) {
  // The test binary is its own program: without argv[0] the kernel's path serves.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(ProgramDir(), std::filesystem::path(self).parent_path().string());
  EXPECT_EQ(ExecutableFileName(), std::filesystem::path(self).filename().string());

  SetProgramDirForTests("/some/where/");
  // The trailing slash is dropped, so callers can append "/name".
  EXPECT_EQ(ProgramDir(), "/some/where");
  SetProgramDirForTests("");

  // A host folder holding a link to the program is the program folder.
  TempDir host;
  const std::string link = host / "orders";
  std::filesystem::create_symlink(self, link);
  SetProgramPathFromArgv0(link.c_str());
  // The folder holding the link counts, not the one holding its target, and the name is that of
  // the link.
  EXPECT_EQ(ProgramDir(), host.path());
  EXPECT_EQ(ExecutableFileName(), "orders");

  // Relative argv[0] is taken from the current folder at the time.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(host.path());
  SetProgramPathFromArgv0("./orders");
  std::filesystem::current_path(old);
  // The current folder has already been changed back, so this passes only if the relative path was
  // made absolute when it was set.
  EXPECT_EQ(ProgramDir(), host.path());

  // A bare name is found in PATH.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ("/nonexistent:" + host.path()).c_str(), 1);
  SetProgramPathFromArgv0("orders");
  ::setenv("PATH", oldPath.c_str(), 1);
  // PATH is restored by now, which shows that the search took place inside
  // SetProgramPathFromArgv0.
  EXPECT_EQ(ProgramDir(), host.path());

  // Forgets argv[0], so the answer comes from /proc/self/exe again.
  SetProgramPathFromArgv0(nullptr);
  EXPECT_EQ(ProgramDir(), std::filesystem::path(self).parent_path().string());
}

}  // namespace
