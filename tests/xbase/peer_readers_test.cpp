// Independent readers agree with the engine: python3-dbfread reads the rows
// of a table the engine built and changed, index_dump lists every tag in the
// engine's order, and tables written by python3-dbf open and take tags.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "engine_test_support.h"
#include "support/host_fixture.h"

namespace {



// Prints each row in the text form that fetch gives, so that the lines can be compared as strings:
// numbers with the field's decimals (10.5 with two decimals is 10.50), dates as YYYYMMDD, logicals
// as T or F, and a missing value as nothing. Active rows come first, then the deleted ones marked
// with an asterisk. Strict decoding makes a byte outside the table's code page end the script with
// an error status.
const char kDbfreadScript[] = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='strict')
def show(v, f):
    kind = f.type
    if v is None: return ''
    if kind == 'N': return '%.*f' % (f.decimal_count, v)
    if kind == 'D': return v.strftime('%Y%m%d')
    if kind == 'L': return 'T' if v else 'F'
    return v
kinds = {f.name: f for f in t.fields}
for mark, recs in (('', t.records), ('*', t.deleted)):
    for r in recs:
        print('|'.join([mark] + [show(r[n], kinds[n]) for n in t.field_names]))
)";

// Rows as "deleted|field|field...", sorted.
std::vector<std::string> EngineRows(DATA4 t) {
  std::vector<std::string> out;
  // With no tag selected the walk goes over the whole table, deleted records included; a tag with
  // a FOR condition would leave rows out.
  d4tagSelect(t, nullptr);
  for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) {
    std::string line = d4deleted(t) ? "*" : "";
    for (int i = 0;; ++i) {
      const std::string name = xbase::FieldName(t, i);
      // An empty name marks the end of the field list, so the function works for a table of any
      // width.
      if (name.empty()) break;
      line += "|" + fetch(t, name);
    }
    out.push_back(line);
  }
  // dbfread lists deleted rows after the active ones, while this walk meets them in record order,
  // so both sides are sorted before they are compared.
  std::sort(out.begin(), out.end());
  return out;
}

// Dropping empty lines loses no row, because a row has a bar before each field even when all its
// values are blank.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (!l.empty()) out.push_back(l);
  return out;
}

// Record numbers of a tag as index_dump lists them ("key recno" lines).
std::vector<long> IndexDumpRecnos(const std::string &cdx, const std::string &tag, const char *type) {
  std::vector<long> out;
  for (const std::string &l : Lines(xbtest::RunCommand("index_dump --type " + std::string(type) + " '" + cdx + "' " + tag)))
    out.push_back(std::stol(l.substr(l.find_last_of(' ') + 1)));
  return out;
}

// Leaves the tag selected and the table at the end of its walk, so a caller must select and
// position again before it goes on.
std::vector<long> EngineWalk(DATA4 t, const char *tag) {
  std::vector<long> out;
  EXPECT_EQ(d4tagSelect(t, tag), 0) << tag;
  for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) out.push_back(d4recNo(t));
  return out;
}

// The type is what index_dump is told about the keys; date tags are passed as num, like numeric
// ones.
struct TagCheck {
  const char *tag, *type;
  bool descending;
};

// Compares record numbers only, in sequence, so a different order among equal keys shows up as
// well as a missing or extra entry.
void ExpectIndexDumpAgrees(DATA4 t, const std::string &cdx, const std::vector<TagCheck> &tags) {
  for (const TagCheck &c : tags) {
    std::vector<long> walk = EngineWalk(t, c.tag);
    if (c.descending) std::reverse(walk.begin(), walk.end());  // stored ascending
    EXPECT_EQ(IndexDumpRecnos(cdx, c.tag, c.type), walk) << c.tag;
  }
}

TEST(PeerReaders, TablesBuiltAndChangedByTheEngine) {
  const std::string host = BuildHost("xbase/seek");
  ASSERT_FALSE(host.empty());
  CODE4 db = OpenData();
  // mOpen has to resolve the backslash and the missing extension to ORDERS.DBF in the host folder,
  // which the outside readers below are given by its full path.
  DATA4 t = mOpen(db, host + "\\ORDERS", nullptr);
  ASSERT_NE(t, nullptr);
  // Enough rows for several index pages; appends, writes and deletes mixed.
  std::mt19937 rng(7);
  const char *names[] = {"ACME", "BETA", "Gamma", "ZED", "Émile", "  lead"};
  for (int i = 0; i < 600; ++i) {
    ASSERT_EQ(d4appendBlank(t), 0);
    replace(t, "CUST", names[rng() % 6]);
    // The draw is cast to int before 5000 is taken off, because the generator's unsigned result
    // would wrap below zero. A draw of 0 gives -50.00 and 19999 gives 149.99, so the numeric tags
    // hold keys of both signs.
    dreplace(t, "AMOUNT", static_cast<double>(static_cast<int>(rng() % 20000) - 5000) / 100);
    char date[9];
    // Days stop at 28, so every month and year drawn makes a valid date.
    std::snprintf(date, sizeof date, "20%02u%02u%02u", unsigned(20 + rng() % 5), unsigned(1 + rng() % 12),
                  unsigned(1 + rng() % 28));
    // About one row in ten keeps a blank date, which puts blank keys to the test too.
    if (rng() % 10) replace(t, "SHIP_DATE", date);
    treplace(t, "MAIN", rng() % 2);
    ireplace(t, "ZONE", i % 1000);
  }
  for (int i = 0; i < 200; ++i) {
    // Record numbers start at 1, hence the 1 added to the remainder; the draw takes in the
    // fixture's own records as well as the new ones.
    ASSERT_EQ(d4go(t, 1 + rng() % d4recCountDo(t)), 0);
    switch (rng() % 4) {
      case 0: replace(t, "CUST", names[rng() % 6]); break;
      case 1: dreplace(t, "AMOUNT", static_cast<double>(rng() % 1000)); break;
      case 2: d4delete(t); break;
      default: d4recall(t); break;
    }
  }
  const std::vector<std::string> engine = EngineRows(t);
  // The 600 appended rows and the 6 that came with the fixture; deleting only marks a record, so
  // none has gone.
  ASSERT_EQ(engine.size(), 606u);

  xbtest::ScratchDir dir;
  xbtest::WriteAll(dir / "read.py", kDbfreadScript);
  int status = 0;
  std::vector<std::string> peer =
      Lines(xbtest::RunCommand("/usr/bin/python3 '" + (dir / "read.py") + "' '" + host + "/ORDERS.DBF'", &status));
  EXPECT_EQ(status, 0);
  std::sort(peer.begin(), peer.end());
  EXPECT_EQ(peer, engine);

  ExpectIndexDumpAgrees(t, host + "/ORDERS.CDX",
                        {{"CUST", "char", false},
                         {"LIVE", "char", false},
                         {"AMOUNT", "num", false},
                         {"AMTDESC", "num", true},
                         {"SHIP_DATE", "num", false}});
  // The engine's own walk is in key order, equal keys in record order.
  ASSERT_EQ(d4tagSelect(t, "CUST"), 0);
  std::string lastKey;
  long lastRec = 0;
  for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) {
    std::string key = fetch(t, "CUST");
    // Each step needs a greater key, or the same key with a higher record number. Keys compare
    // byte by byte, so "  lead" comes before "ACME" and "Gamma" before "ZED". The empty key and
    // record 0 at the start let the first record pass.
    ASSERT_TRUE(lastKey < key || (lastKey == key && lastRec < d4recNo(t))) << key;
    lastKey = key, lastRec = d4recNo(t);
  }
  d4close(t);
  CloseData(db);
}

// Repeats four rows until the count in the third argument is reached, so 400 gives each row 100
// times and every key has many equals. None leaves the date or the logical field blank.
const char kDbfWriteScript[] = R"(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'NAME C(10); AMT N(8,2); WHEN D; OK L', dbf_type=sys.argv[2], codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
rows = [('Zoé', 10.5, datetime.date(2024, 2, 29), True), ('ACME', -2, None, False),
        ('beta', 0, datetime.date(1999, 12, 31), True), ('ACME', 7.25, datetime.date(2024, 1, 1), None)]
for i in range(int(sys.argv[3])):
    t.append(rows[i % len(rows)])
t.close()
)";

TEST(PeerReaders, TablesWrittenByPythonDbfOpenAndTakeTags) {
  xbtest::ScratchDir dir;
  xbtest::WriteAll(dir / "write.py", kDbfWriteScript);
  for (const char *kind : {"db3", "vfp"}) {
    SCOPED_TRACE(kind);
    const std::string table = dir / (std::string("PY_") + kind + ".dbf");
    int status = 0;
    xbtest::RunCommand("/usr/bin/python3 '" + (dir / "write.py") + "' '" + table + "' " + kind + " 400", &status);
    ASSERT_EQ(status, 0);
    CODE4 db = OpenData();
    DATA4 t = mOpen(db, table, nullptr);
    ASSERT_NE(t, nullptr) << code4lastError(db);
    EXPECT_EQ(d4recCountDo(t), 400);
    ASSERT_EQ(d4go(t, 1), 0);
    EXPECT_EQ(fetch(t, "NAME"), "Zoé");
    EXPECT_EQ(fetch(t, "AMT"), "10.50");
    EXPECT_EQ(fetch(t, "WHEN"), "20240229");
    EXPECT_TRUE(tfetch(t, "OK"));
    ASSERT_EQ(d4go(t, 2), 0);
    EXPECT_EQ(fetch(t, "WHEN"), "");
    EXPECT_EQ(dfetch(t, "AMT"), -2);
    std::string err;
    ASSERT_TRUE(xbase::CreateTag(t, "NAME", "UPPER(NAME)", "", false, false, err)) << err;
    ASSERT_TRUE(xbase::CreateTag(t, "AMT", "AMT", "OK", false, false, err)) << err;
    ASSERT_TRUE(xbase::CreateTag(t, "WHEN", "WHEN", "", true, false, err)) << err;
    // The two flags are descending and then unique: WHEN above sets the first, this tag the
    // second.
    ASSERT_TRUE(xbase::CreateTag(t, "FIRSTNAME", "NAME", "", false, true, err)) << err;
    ASSERT_EQ(d4tagSelect(t, "NAME"), 0);
    EXPECT_EQ(d4seek(t, "BETA"), r4success);
    // UPPER(NAME) turns beta into BETA, which records 3, 7, 11 and so on share; the seek must land
    // on the first of them.
    EXPECT_EQ(d4recNo(t), 3);
    ASSERT_EQ(d4tagSelect(t, "FIRSTNAME"), 0);
    std::vector<long> unique;
    for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) unique.push_back(d4recNo(t));
    // Lower case sorts after upper case by byte value, which puts beta last. ACME stands in
    // records 2 and 4, and the unique tag keeps 2.
    EXPECT_EQ(unique, (std::vector<long>{2, 1, 3}));  // ACME, Zoé, beta: first record of each
    d4close(t);
    // Reopened: the production index comes with the table.
    t = mOpen(db, table, "amt");
    ASSERT_NE(t, nullptr) << code4lastError(db);
    // The tag holds only the amounts of rows where OK is true, 0 and 10.50, so the seek finds no
    // 7.25 and stops at the next greater key.
    EXPECT_EQ(d4seekDouble(t, 7.25), r4after);  // OK is blank there: outside the FOR
    // Takes off the four characters of .dbf; the index is expected under the table's name with its
    // extension in lower case too.
    const std::string cdx = table.substr(0, table.size() - 4) + ".cdx";
    ExpectIndexDumpAgrees(t, cdx, {{"NAME", "char", false}, {"AMT", "num", false}, {"WHEN", "num", true},
                                   {"FIRSTNAME", "char", false}});
    d4close(t);
    CloseData(db);
  }
}

// The three memos cover a character outside ASCII, an empty memo, and 1500 characters, which do
// not fit in one 512-byte block of a .dbt file.
const char kMemoWriteScript[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'NAME C(6); NOTE M', dbf_type=sys.argv[2], codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
t.append(('one', 'a memo written elsewhere, é'))
t.append(('two', ''))
t.append(('three', 'x' * 1500))
t.close()
)";

TEST(PeerReaders, MemoFilesWrittenElsewhereRead) {
  xbtest::ScratchDir dir;
  xbtest::WriteAll(dir / "memo.py", kMemoWriteScript);
  for (const char *kind : {"db3", "vfp"}) {  // .dbt and .fpt
    SCOPED_TRACE(kind);
    const std::string table = dir / (std::string("MEMO_") + kind + ".dbf");
    int status = 0;
    xbtest::RunCommand("/usr/bin/python3 '" + (dir / "memo.py") + "' '" + table + "' " + kind, &status);
    ASSERT_EQ(status, 0);
    CODE4 db = OpenData();
    DATA4 t = mOpen(db, table, nullptr);
    ASSERT_NE(t, nullptr) << code4lastError(db);
    ASSERT_EQ(d4go(t, 1), 0);
    EXPECT_EQ(fetch(t, "NOTE"), "a memo written elsewhere, é");
    ASSERT_EQ(d4go(t, 2), 0);
    EXPECT_EQ(fetch(t, "NOTE"), "");
    ASSERT_EQ(d4go(t, 3), 0);
    // Comparing the whole text catches a memo cut short at a block boundary as well as stray bytes
    // after its end.
    EXPECT_EQ(fetch(t, "NOTE"), std::string(1500, 'x'));
    d4close(t);
    CloseData(db);
  }
}

}  // namespace
