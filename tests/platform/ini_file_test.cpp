/*
 * Reads and writes INI files through TIniFile and compares values, or the exact bytes left on
 * disk, with what is expected. Two tables carry most of the cases: one lists file text and the
 * value read from it, the other a file before and after one write. Files hold Windows-1252 text
 * with CRLF line ends after a write, while callers pass and receive UTF-8. The remaining tests
 * cover a second process writing the same file, replacement of the file on disk, symbolic links,
 * host paths and refused writes.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/text_codepage.h"
#include "support/temp_dir.h"

using platform::TIniFile;

namespace {

// One read from a small file. Defaults and results are held as text whatever the kind, so a single
// table serves all three readers.
struct ReadCase {
  const char *what;
  const char *file;  // LF line ends; nullptr: no file at all
  const char *section;
  const char *key;
  // Picks the reader to call: ReadString, ReadInteger or ReadBool.
  enum { Str, Int, Bool } kind;
  const char *def;  // default as text: "5", "1"/"0", or the string
  const char *expected;
};

// An empty value counts as present for strings and gives "", but for integers and Booleans it
// gives the default. Hex covers the full 32-bit pattern, so 0xFFFFFFFF reads as -1, whereas
// decimal 2147483648 is out of range and gives the default. Booleans are read as numbers: any of
// 1, 2 or -1 is true, while "yes" and "true" fall back to the default. The literal "Qu\xE9" "bec"
// is split because the hex escape would otherwise swallow the letters b, e and c as digits.
const ReadCase kReadCases[] = {
    {"missing file gives default", nullptr, "S", "K", ReadCase::Str, "dflt", "dflt"},
    {"missing file integer default", nullptr, "S", "K", ReadCase::Int, "7", "7"},
    {"missing section", "[Other]\nK=v\n", "S", "K", ReadCase::Str, "d", "d"},
    {"missing key", "[S]\nX=v\n", "S", "K", ReadCase::Str, "d", "d"},
    {"section name any case", "[System Settings]\nLanguage=FR\n", "system SETTINGS", "language", ReadCase::Str, "", "FR"},
    {"first duplicate key wins", "[S]\nK=first\nk=second\n", "S", "K", ReadCase::Str, "", "first"},
    {"first duplicate section wins", "[S]\nK=one\n[s]\nK=two\n", "S", "K", ReadCase::Str, "", "one"},
    {"value trimmed", "[S]\n  K  =   spaced out \t\n", "S", "K", ReadCase::Str, "", "spaced out"},
    {"enclosing double quotes stripped", "[S]\nK=\" padded \"\n", "S", "K", ReadCase::Str, "", " padded "},
    {"enclosing single quotes stripped", "[S]\nK='x'\n", "S", "K", ReadCase::Str, "", "x"},
    {"unmatched quote kept", "[S]\nK=\"x\n", "S", "K", ReadCase::Str, "", "\"x"},
    {"inner quotes kept", "[S]\nK=a \"b\" c\n", "S", "K", ReadCase::Str, "", "a \"b\" c"},
    {"inline semicolon is data", "[S]\nK=a;b ; c\n", "S", "K", ReadCase::Str, "", "a;b ; c"},
    {"whole-line comment is no key", "[S]\n;K=commented\n", "S", "K", ReadCase::Str, "d", "d"},
    {"present but empty string", "[S]\nK=\n", "S", "K", ReadCase::Str, "d", ""},
    {"present but empty integer", "[S]\nK=\n", "S", "K", ReadCase::Int, "9", "9"},
    {"CRLF accepted", "[S]\r\nK=v\r\n", "S", "K", ReadCase::Str, "", "v"},
    {"equals sign in value", "[S]\nK=a=b\n", "S", "K", ReadCase::Str, "", "a=b"},
    {"Windows-1252 value to UTF-8", "[S]\nK=Qu\xE9" "bec\n", "S", "K", ReadCase::Str, "", "Qu\xC3\xA9" "bec"},
    {"decimal integer", "[S]\nK=42\n", "S", "K", ReadCase::Int, "0", "42"},
    {"negative integer", "[S]\nK=-17\n", "S", "K", ReadCase::Int, "0", "-17"},
    {"hex 0x1F", "[S]\nK=0x1F\n", "S", "K", ReadCase::Int, "0", "31"},
    {"hex 0X upper", "[S]\nK=0Xff\n", "S", "K", ReadCase::Int, "0", "255"},
    {"hex full 32 bits", "[S]\nK=0xFFFFFFFF\n", "S", "K", ReadCase::Int, "0", "-1"},
    {"int32 max", "[S]\nK=2147483647\n", "S", "K", ReadCase::Int, "0", "2147483647"},
    {"int32 min", "[S]\nK=-2147483648\n", "S", "K", ReadCase::Int, "0", "-2147483648"},
    {"beyond 32 bits gives default", "[S]\nK=2147483648\n", "S", "K", ReadCase::Int, "5", "5"},
    {"hex beyond 32 bits gives default", "[S]\nK=0x100000000\n", "S", "K", ReadCase::Int, "5", "5"},
    {"trailing text gives default", "[S]\nK=12ab\n", "S", "K", ReadCase::Int, "5", "5"},
    {"bare 0x gives default", "[S]\nK=0x\n", "S", "K", ReadCase::Int, "5", "5"},
    {"quoted integer", "[S]\nK=\"12\"\n", "S", "K", ReadCase::Int, "5", "12"},
    {"Boolean 1", "[S]\nK=1\n", "S", "K", ReadCase::Bool, "0", "1"},
    {"Boolean 0", "[S]\nK=0\n", "S", "K", ReadCase::Bool, "1", "0"},
    {"Boolean 2 is true", "[S]\nK=2\n", "S", "K", ReadCase::Bool, "0", "1"},
    {"Boolean -1 is true", "[S]\nK=-1\n", "S", "K", ReadCase::Bool, "0", "1"},
    {"Boolean yes gives default true", "[S]\nK=yes\n", "S", "K", ReadCase::Bool, "1", "1"},
    {"Boolean yes gives default false", "[S]\nK=yes\n", "S", "K", ReadCase::Bool, "0", "0"},
    {"Boolean true gives default", "[S]\nK=true\n", "S", "K", ReadCase::Bool, "0", "0"},
    {"Boolean empty gives default", "[S]\nK=\n", "S", "K", ReadCase::Bool, "1", "1"},
};

TEST(IniFileRead, TableOfCases) {
  for (const auto &c : kReadCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "test.ini";
    // Without file text nothing is created, so the reader meets a path that does not exist.
    if (c.file) dir.Write("test.ini", c.file);
    const TIniFile ini(path);
    std::string got;
    switch (c.kind) {
      case ReadCase::Str: got = ini.ReadString(c.section, c.key, c.def); break;
      // The default goes through stoi, so an Int row needs a numeric default.
      case ReadCase::Int: got = std::to_string(ini.ReadInteger(c.section, c.key, std::stoi(c.def))); break;
      case ReadCase::Bool: got = ini.ReadBool(c.section, c.key, std::string(c.def) == "1") ? "1" : "0"; break;
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(IniFileRead, StringsAreCutAt2047Characters) {
  TempDir dir;
  // Both values run past the limit. The byte E9 is one character in the file but two bytes in
  // UTF-8, so the second result has 2047 characters in 4094 bytes.
  const std::string path = dir.Write("t.ini", "[S]\nK=" + std::string(3000, 'x') + "\nE=" + std::string(3000, '\xE9') + "\n");
  const TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "K", ""), std::string(2047, 'x'));
  // Counted in characters, not in UTF-8 bytes.
  EXPECT_EQ(ini.ReadString("S", "E", ""), platform::Cp1252ToUtf8(std::string(2047, '\xE9')));
}

TEST(IniFileRead, SectionListsAndExistence) {
  TempDir dir;
  // Holds the lines a listing has to leave out: a commented key, a second "one" in another case,
  // and a line without an equals sign.
  const std::string path = dir.Write("t.ini", "; head\n[A]\nOne=1\n;c=x\nTwo = \"2\"\none=dup\nnot a key\n[B]\n");
  const TIniFile ini(path);
  EXPECT_TRUE(ini.SectionExists("a"));
  EXPECT_TRUE(ini.SectionExists("B"));
  EXPECT_FALSE(ini.SectionExists("C"));
  EXPECT_TRUE(ini.ValueExists("A", "TWO"));
  EXPECT_FALSE(ini.ValueExists("B", "One"));
  // Names come back in file order with the spelling of their first occurrence.
  EXPECT_EQ(ini.ReadSectionKeys("A"), (std::vector<std::string>{"One", "Two"}));
  using KV = std::vector<std::pair<std::string, std::string>>;
  // Values are treated as in ReadString: the quotes around 2 are gone, and the duplicate does not
  // override the first value.
  EXPECT_EQ(ini.ReadSectionValues("A"), (KV{{"One", "1"}, {"Two", "2"}}));
  EXPECT_TRUE(ini.ReadSectionKeys("B").empty());
}

// Writes: the file before (LF), what is done, the exact bytes after.
struct WriteCase {
  const char *what;
  const char *before;  // nullptr: no file
  // Performs the write and passes on its result, which has to be true in every row, even for
  // erasing a key that is not there.
  std::function<bool(TIniFile &)> write;
  // Compared byte for byte, so line ends and encoding count too.
  const char *after;
};

// A write turns every line end into CRLF, including those of lines it does not touch. Erasing a
// missing key writes nothing, which is why that row keeps its LF ends. A new key goes after the
// last key of its section, before any blank line that follows. Writing changes only the first of
// several duplicates, but erasing removes them all: both B=2 and b=3 go. Each CR or LF in a value
// becomes one space, so "a\r\n[Evil]" is stored as "a  [Evil]" with two spaces and cannot start a
// new section.
const WriteCase kWriteCases[] = {
    {"missing file is created", nullptr, [](TIniFile &i) { return i.WriteString("S", "K", "v"); }, "[S]\r\nK=v\r\n"},
    {"value replaced in place, comments and order kept",
     "; top comment\n[S]\nA=1\n; about B\nB=2\nC=3\n",
     [](TIniFile &i) { return i.WriteString("s", "b", "two"); },
     "; top comment\r\n[S]\r\nA=1\r\n; about B\r\nB=two\r\nC=3\r\n"},
    {"new key at the end of its section", "[S]\nA=1\n\n[T]\nX=9\n",
     [](TIniFile &i) { return i.WriteString("S", "New", "n"); }, "[S]\r\nA=1\r\nNew=n\r\n\r\n[T]\r\nX=9\r\n"},
    {"new key in a section without keys", "[S]\n[T]\nX=9\n",
     [](TIniFile &i) { return i.WriteString("S", "K", "v"); }, "[S]\r\nK=v\r\n[T]\r\nX=9\r\n"},
    {"new section at the end", "[S]\nA=1\n", [](TIniFile &i) { return i.WriteString("T", "K", "v"); },
     "[S]\r\nA=1\r\n[T]\r\nK=v\r\n"},
    {"first of duplicates is written", "[S]\nK=1\nK=2\n", [](TIniFile &i) { return i.WriteString("S", "k", "3"); },
     "[S]\r\nK=3\r\nK=2\r\n"},
    {"inline semicolon kept", "[S]\nA=x;y\nB=1\n", [](TIniFile &i) { return i.WriteString("S", "B", "2"); },
     "[S]\r\nA=x;y\r\nB=2\r\n"},
    {"Boolean written 1", "[S]\n", [](TIniFile &i) { return i.WriteBool("S", "T", true) && i.WriteBool("S", "F", false); },
     "[S]\r\nT=1\r\nF=0\r\n"},
    {"integer written decimal", "", [](TIniFile &i) { return i.WriteInteger("S", "N", -42); }, "[S]\r\nN=-42\r\n"},
    {"UTF-8 written as Windows-1252", "", [](TIniFile &i) { return i.WriteString("S", "City", "Montr\xC3\xA9" "al"); },
     "[S]\r\nCity=Montr\xE9" "al\r\n"},
    {"line break in a value cannot forge a key", "[S]\n",
     [](TIniFile &i) { return i.WriteString("S", "K", "a\r\n[Evil]\nX=1"); }, "[S]\r\nK=a  [Evil] X=1\r\n"},
    {"erase key keeps the rest", "[S]\nA=1\n;c\nB=2\nb=3\n", [](TIniFile &i) { return i.EraseKey("S", "B"); },
     "[S]\r\nA=1\r\n;c\r\n"},
    {"erase of a missing key leaves the file", "[S]\nA=1\n", [](TIniFile &i) { return i.EraseKey("S", "Z"); },
     "[S]\nA=1\n"},
};

TEST(IniFileWrite, TableOfCases) {
  for (const auto &c : kWriteCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "test.ini";
    if (c.before) dir.Write("test.ini", c.before);
    TIniFile ini(path);
    EXPECT_TRUE(c.write(ini));
    EXPECT_EQ(ReadFile(path), c.after);
    EXPECT_EQ(ini.LastError(), "");
  }
}

TEST(IniFileWrite, WrittenValuesReadBack) {
  TempDir dir;
  TIniFile ini(dir / "t.ini");
  ASSERT_TRUE(ini.WriteInteger("S", "I", 123));
  ASSERT_TRUE(ini.WriteBool("S", "B", true));
  ASSERT_TRUE(ini.WriteString("S", "Text", "\xC3\x89t\xC3\xA9"));
  EXPECT_EQ(ini.ReadInteger("S", "I", 0), 123);
  EXPECT_TRUE(ini.ReadBool("S", "B", false));
  // Text survives the trip through Windows-1252 and back, and the lookup ignores the case of
  // section and key.
  EXPECT_EQ(ini.ReadString("s", "TEXT", ""), "\xC3\x89t\xC3\xA9");
}

// Another process rewrites the file between our read and our write: what it
// wrote survives, because a write starts from the file as it is now.
TEST(IniFileWrite, ChangeByAnotherProcessSurvivesOurWrite) {
  TempDir dir;
  const std::string path = dir.Write("t.ini", "[S]\nOurs=old\n");
  TIniFile ini(path);
  // Reading first matters: whatever this object has loaded is now older than the child's write,
  // which is the situation under test.
  ASSERT_EQ(ini.ReadString("S", "Ours", ""), "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so no destructors or exit handlers of the copied process run,
  // and its exit code tells the parent whether the write worked.
  if (child == 0) {
    TIniFile other(path);
    ::_exit(other.WriteString("Host", "Theirs", "kept") ? 0 : 1);
  }
  int status = 0;
  // Waiting fixes the order: the child's write is complete before ours begins.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(ini.WriteString("S", "Ours", "new"));
  // Saving the contents loaded earlier would have lost this section.
  EXPECT_EQ(ini.ReadString("Host", "Theirs", ""), "kept");
  EXPECT_EQ(ini.ReadString("S", "Ours", ""), "new");
}

TEST(IniFileWrite, ReplacementLeavesNoTemporaryFileAndKeepsMode) {
  TempDir dir;
  const std::string path = dir.Write("t.ini", "[S]\nA=1\n");
  // 0640 differs from the usual mode of a new file, so a replacement made with default permissions
  // would show.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const auto modeBefore = std::filesystem::status(path).permissions();
  TIniFile ini(path);
  ASSERT_TRUE(ini.WriteString("S", "A", "2"));
  EXPECT_EQ(std::filesystem::status(path).permissions(), modeBefore);
  int entries = 0;
  for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // Just t.ini itself; a leftover temporary file would make it two.
  EXPECT_EQ(entries, 1);
}

TEST(IniFileWrite, WritesThroughASymbolicLink) {
  TempDir dir;
  const std::string target = dir.Write("real/t.ini", "[S]\nA=1\n");
  std::filesystem::create_symlink(target, dir / "link.ini");
  TIniFile ini(dir / "link.ini");
  ASSERT_TRUE(ini.WriteString("S", "A", "2"));
  // Renaming a new file over the link would have turned it into a plain file and left the target
  // unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadFile(target), "[S]\r\nA=2\r\n");
}

TEST(IniFileWrite, HostPathFindsTheFileInAnyCase) {
  TempDir dir;
  dir.Write("Data/TOLVARIN.INI", "[S]\nK=1\n");
  TIniFile ini(dir.path() + "\\data\\\\tolvarin.ini");
  EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
  ASSERT_TRUE(ini.WriteInteger("S", "K", 2));
  // The existing file was rewritten under its own spelling; no second file was needed for the
  // lower-case path.
  EXPECT_EQ(ReadFile(dir / "Data/TOLVARIN.INI"), "[S]\r\nK=2\r\n");
}

// Tests run as root, so file permissions refuse nothing; a write is refused
// for real when the target is a folder or its folder cannot exist.
TEST(IniFileWrite, RefusedWriteAnswersFalseWithTheError) {
  TempDir dir;
  std::filesystem::create_directory(dir / "adir.ini");
  dir.Write("plain", "x");
  // Three ways to fail: the target is itself a folder, a plain file stands where a folder is
  // needed, and the parent folder does not exist. Missing folders are not created.
  const std::string targets[] = {dir / "adir.ini", dir / "plain/sub/t.ini", dir / "missing/t.ini"};
  for (const auto &target : targets) {
    SCOPED_TRACE(target);
    TIniFile ini(target);
    EXPECT_FALSE(ini.WriteString("S", "K", "v"));
    EXPECT_EQ(ini.LastError(), "Unable to write to " + target);
    EXPECT_FALSE(ini.WriteBool("S", "K", true));
    // A refused value is not kept in memory either, so reading gives the default.
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "adir.ini"));
}

TEST(IniFileParse, IntegerText) {
  // A sign may precede hex digits, so "-0x10" is -16. Spaces around the number are ignored, but a
  // space inside it is an error. For rows that fail, the value column is only a filler and is not
  // compared.
  struct {
    const char *text;
    bool ok;
    int32_t value;
  } cases[] = {{"0", true, 0},     {"+5", true, 5},     {"-0x10", true, -16}, {"0x7fffffff", true, INT32_MAX},
               {"", false, 0},     {"-", false, 0},     {"1.5", false, 0},    {"0x1G", false, 0},
               {"1 2", false, 0},  {" 8 ", true, 8},    {"99999999999", false, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    int32_t v = 12345;
    EXPECT_EQ(platform::ParseIniInteger(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

}  // namespace
