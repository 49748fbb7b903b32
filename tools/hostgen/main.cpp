// hostgen: builds a host installation from text fixtures, and dumps tables.
//   hostgen build FIXTURE_DIR OUT_DIR
//   hostgen dump TABLE [TAG]
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/text_codepage.h"
#include "platform/xbase/table_access.h"
#include "platform/xbase/xbase_admin.h"
#include "tbl_file.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns and line feeds exactly as stored. A file that opens but is
// empty gives an empty string and true; when it cannot be opened, out is left as it was.
bool ReadFile(const fs::path &p, std::string &out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// std::from_chars takes no leading plus sign, so one is stepped over first. The whole text must be
// consumed: "+12.5" passes, "12x" stops at the x and fails, and an empty string fails with no
// digits found.
bool IsNumberText(const std::string &v) {
  double d;
  const char *b = v.data();
  if (!v.empty() && v[0] == '+') ++b;
  auto r = std::from_chars(b, v.data() + v.size(), d);
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// An empty cell writes nothing, so the field keeps what d4appendBlank gave it. On failure err
// holds only the value and field; BuildTable puts the line number in front.
bool StoreCell(DATA4 t, const xbase::Field4 &f, const std::string &cell, std::string &err) {
  const std::string v = cell;
  if (v.empty()) return true;
  bool ok;
  switch (f.type) {
    case 'N': case 'F': case 'I': case 'B': case 'Y': {
      // Padding around a number is dropped before the test. A cell of spaces alone is not the same
      // as an empty one: it trims to nothing and is refused as a number.
      std::string trimmed = v;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
      if (!IsNumberText(trimmed)) {
        err = "\"" + v + "\" is not a number for " + f.name;
        return false;
      }
      ok = dreplace(t, f.name, std::stod(trimmed));
      break;
    }
    case 'L':
      if (v != "T" && v != "F" && v != "t" && v != "f" && v != "Y" && v != "N" && v != "y" && v != "n") {
        err = "\"" + v + "\" is not T or F for " + f.name;
        return false;
      }
      ok = replace(t, f.name, v);
      break;
    // The length is compared after conversion because UTF-8 can use more bytes per character: ten
    // "é" are 20 bytes in UTF-8 but 10 in code page 1252, so they fit a field of length 10.
    case 'C':
      // A fixture value that would be cut is a mistake in the fixture.
      if (platform::Utf8ToCp1252(v).size() > f.length) {
        err = "\"" + v + "\" is longer than " + f.name + " (" + std::to_string(f.length) + ")";
        return false;
      }
      ok = replace(t, f.name, v);
      break;
    default:
      ok = replace(t, f.name, v);
      break;
  }
  if (!ok) err = "\"" + v + "\" does not fit " + f.name;
  return ok;
}

// Works in stages: parse, create, open, match columns, append rows, add tags, pack. From the open
// onwards ok gates each stage, so the first failure skips the rest and its message stays in err,
// while control still reaches the closing calls.
bool BuildTable(const fs::path &tbl, const fs::path &dbfPath, std::string &err) {
  std::string text;
  if (!ReadFile(tbl, text)) {
    err = "cannot read";
    return false;
  }
  hostgen::TableDef def;
  if (!hostgen::ParseTbl(text, def, err)) return false;
  if (!xbase::CreateTable(dbfPath.string(), def.fields, def.version, def.codePage, err)) return false;
  CODE4 db = OpenData();
  code4errFieldName(db, 0);
  DATA4 t = mOpen(db, dbfPath.string(), nullptr);
  bool ok = t != nullptr;
  if (!ok) err = code4lastError(db);
  // Columns to fields, once.
  std::vector<FIELD4> cols;
  // Stays -1 when the header has no _deleted column. That column gets a null entry in cols, which
  // keeps cols and the cells of a row on the same index.
  int deletedCol = -1;
  for (size_t i = 0; ok && i < def.columns.size(); ++i) {
    if (def.columns[i] == "_deleted") {
      deletedCol = static_cast<int>(i);
      cols.push_back(nullptr);
      continue;
    }
    FIELD4 f = d4field(t, def.columns[i]);
    if (f == nullptr) {
      err = "data column " + def.columns[i] + " is not a field";
      ok = false;
    }
    cols.push_back(f);
  }
  for (size_t r = 0; ok && r < def.rows.size(); ++r) {
    const auto &row = def.rows[r];
    ok = d4appendBlank(t) == r4success;
    if (!ok) err = code4lastError(db);
    // ParseTbl sizes each row to the number of columns, so cols[c] here and row[deletedCol] below
    // stay in range.
    for (size_t c = 0; ok && c < row.size(); ++c)
      if (cols[c] != nullptr) ok = StoreCell(t, *cols[c], row[c], err);
    // Only a cell that is exactly "*" marks the record just appended as deleted, the same mark
    // Dump prints.
    if (ok && deletedCol >= 0 && row[deletedCol] == "*") ok = d4delete(t) == 0;
    if (!ok) err = "line " + std::to_string(def.rowLines[r]) + ": " + err;
  }
  // Tags are created once the rows are in, so no tag of this table exists during the appends.
  // Packing has to follow, as it works on the finished index.
  for (size_t i = 0; ok && i < def.tags.size(); ++i) {
    const auto &tag = def.tags[i];
    if (!xbase::CreateTag(t, tag.name, tag.keyExpr, tag.forExpr, tag.descending, tag.unique, err)) {
      err = "tag " + tag.name + ": " + err;
      ok = false;
    }
  }
  if (ok && def.denseIndex && !xbase::PackIndex(t, err)) {
    err = "dense index: " + err;
    ok = false;
  }
  d4close(t);
  CloseData(db);
  return ok;
}

// Mirrors the source tree, turning each .tbl into a table and copying other files. The first
// failure ends the run with status 1 and leaves what was already written in place.
int Build(const fs::path &from, const fs::path &to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    std::cerr << "hostgen: " << from << " is not a folder\n";
    return 1;
  }
  fs::create_directories(to, ec);
  // A new installation: a killed build is made again, so its indexes need no
  // journal, and none is left beside its tables.
  xbase::SetIndexJournal(false);
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The path below the source folder is kept: FIXTURE_DIR/a/b.tbl becomes OUT_DIR/a/b.DBF. A
    // folder is visited before its contents, so its counterpart is made before files go into it.
    const fs::path rel = fs::relative(it->path(), from);
    const fs::path dest = to / rel;
    if (it->is_directory()) {
      fs::create_directories(dest, ec);
      continue;
    }
    // The comparison is case-sensitive; a file ending in .TBL is copied as it is.
    if (rel.extension() == ".tbl") {
      fs::path dbf = dest;
      dbf.replace_extension(".DBF");
      std::string err;
      if (!BuildTable(it->path(), dbf, err)) {
        std::cerr << "hostgen: " << it->path().string() << ": " << err << "\n";
        return 1;
      }
    } else {
      fs::copy_file(it->path(), dest, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::cerr << "hostgen: cannot copy " << it->path() << ": " << ec.message() << "\n";
        return 1;
      }
    }
  }
  // A failed step of the directory walk ends the loop through ec and is told apart from a normal
  // end here.
  if (ec) {
    std::cerr << "hostgen: " << ec.message() << "\n";
    return 1;
  }
  return 0;
}

int Dump(const std::string &table, const char *tag) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, table, tag);
  if (t == nullptr) {
    std::cerr << "hostgen: " << code4lastError(db) << "\n";
    CloseData(db);
    return 1;
  }
  std::vector<std::string> names;
  // Fields are numbered from 0, and an empty name marks the end of the list.
  for (int i = 0;; ++i) {
    const std::string n = xbase::FieldName(t, i);
    if (n.empty()) break;
    names.push_back(n);
  }
  std::string line = "_deleted";
  for (auto &n : names) line += "," + hostgen::CsvCell(n);
  std::cout << line << "\n";
  // Any result but r4success ends the loop, so a table with no first record prints just the
  // header.
  for (int r = d4top(t); r == r4success; r = d4skip(t, 1)) {
    // A live record has an empty first cell, so its line starts with a comma, as in ",Smith,10".
    // This is the layout BuildTable accepts under a data: line.
    line = d4deleted(t) ? "*" : "";
    for (auto &n : names) line += "," + hostgen::CsvCell(fetch(t, n));
    std::cout << line << "\n";
  }
  d4close(t);
  CloseData(db);
  return 0;
}

}  // namespace

// The argument count must match exactly. Anything else prints the usage and returns 2, apart from
// the 1 used for a failed build or dump.
int main(int argc, char **argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (cmd == "dump" && (argc == 3 || argc == 4)) return Dump(argv[2], argc == 4 ? argv[3] : nullptr);
  std::cerr << "usage: hostgen build FIXTURE_DIR OUT_DIR\n       hostgen dump TABLE [TAG]\n";
  return 2;
}
