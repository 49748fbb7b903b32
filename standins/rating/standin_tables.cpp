/*
 * Opens rate tables through one database handle, which Start opens once and Stop closes; without
 * it Open gives null.
 */
#include "standin_tables.h"

namespace standin {

void RateTables::Start() {
  if (!db_) db_ = OpenData();
}

void RateTables::Stop() {
  if (db_) CloseData(db_);
  db_ = nullptr;
}

DATA4 RateTables::Open(std::string_view name, const char *tag) const {
  if (!db_ || dir_.empty()) return nullptr;
  return mOpen(db_, dir_ + "\\" + std::string(name), tag);
}

}  // namespace standin
