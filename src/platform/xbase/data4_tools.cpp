// Tools over a whole table, for tests and the installation builder: checking
// every tag against the records, and rewriting the index densely packed.
#include <cstdio>
#include <set>
#include <vector>

#include "platform/xbase/data4.h"
#include "platform/xbase/xb_io.h"
#include "platform/xbase/xbase_admin.h"

namespace xbase {

bool Data4::ReadAllRecords(std::vector<std::string> &recs, std::string &err) {
  const uint32_t n = dbf_->RecordCount();
  recs.assign(n + 1, std::string());
  for (uint32_t r = 1; r <= n; ++r)
    if (!dbf_->ReadRecord(r, recs[r], err)) return false;
  return true;
}

// Each entry names a record whose key it is (and whose FOR filter admits it),
// and each record that belongs in the tag is found there by a seek. recs:
// the table's records from 1. Under the index lock.
bool Data4::CheckTag(const TagState &t, const std::vector<std::string> &recs, std::string &problem) {
  problem.clear();
  const uint32_t n = static_cast<uint32_t>(recs.size() - 1);
  const std::string where = "tag " + t.info.name + ": ";
  auto c = cdx_->Cursor(t.info.name);
  if (!c) {
    problem = where + "missing from the index";
    return false;
  }
  std::vector<char> seen(n + 1, 0);
  size_t entries = 0;
  std::string key, prev;
  int r = c->First();
  for (; r == 0 && problem.empty(); r = c->Next(), ++entries) {
    const uint32_t recno = c->Recno();
    if (t.info.unique && entries > 0 && prev == c->Key()) {
      problem = where + "a unique key has two entries";
    } else if (recno < 1 || recno > n) {
      problem = where + "an entry names record " + std::to_string(recno) + " beyond the table's end";
    } else if (seen[recno]++) {
      problem = where + "record " + std::to_string(recno) + " has two entries";
    } else if (!KeyFor(t, recs[recno], recno, key) || key != c->Key()) {
      problem = where + "the entry of record " + std::to_string(recno) + " is not the record's key";
    }
    prev = c->Key();
  }
  if (problem.empty() && r != 3) problem = where + c->LastError();
  size_t belong = 0;
  std::set<std::string> distinct;
  for (uint32_t rec = 1; rec <= n && problem.empty(); ++rec) {
    if (!KeyFor(t, recs[rec], rec, key)) continue;
    ++belong;
    // A unique tag holds one record of a key; when that record takes
    // another key the key leaves the tag, as in the other engines.
    if (t.info.unique) {
      distinct.insert(key);
      continue;
    }
    if (!seen[rec] || c->SeekEntry(key, rec) != 0) problem = where + "lacks the entry of record " + std::to_string(rec);
  }
  if (t.info.unique) belong = distinct.size();
  if (problem.empty() && (t.info.unique ? entries > belong : entries != belong))
    problem = where + std::to_string(entries) + " entries for " + std::to_string(belong) + " records";
  return problem.empty();
}

bool Data4::CheckTags(std::string &problem) {
  problem.clear();
  std::string err;
  if (!FlushRecord(err)) {
    problem = err;
    return false;
  }
  if (tags_.empty()) return true;
  if (!ReadLockIndex()) {
    problem = settings_->lastError;
    return false;
  }
  std::vector<std::string> recs;
  if (!ReadAllRecords(recs, err)) problem = err;
  for (const TagState &t : tags_)
    if (problem.empty()) CheckTag(t, recs, problem);
  UnlockIndex();
  return problem.empty();
}

bool Data4::PackIndex(std::string &err) {
  if (!cdx_) return true;
  if (!FlushRecord(err) || !WriteLockIndex(err)) return false;
  const std::string path = SiblingPath(dbf_->Path(), "CDX"), packed = path + ".packed";
  const bool ok = cdx_->WritePacked(packed, err);
  UnlockIndex();
  if (!ok) return false;
  cursor_.reset();
  cdx_.reset();
  if (std::rename(packed.c_str(), path.c_str()) != 0) {
    err = "cannot replace " + path;
    return false;
  }
  cdx_ = CdxFile::Open(path, dbf_->ReadOnly(), err);
  return cdx_ && SetKeyTypes(err) && SelectTag(selected_);
}

bool PackIndex(DATA4 t, std::string &err) {
  if (t == nullptr) {
    err = "no table";
    return false;
  }
  return t->PackIndex(err);
}

bool CheckTags(DATA4 t, std::string &problem) {
  if (t == nullptr) {
    problem = "no table";
    return false;
  }
  return t->CheckTags(problem);
}

}  // namespace xbase
