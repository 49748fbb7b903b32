#pragma once
// Engine operations beyond the table-access calls: creating tables and tags
// (the host-installation builder and tests), the last error, the lock wait.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/dbf_file.h"
#include "platform/xbase/table_access.h"

namespace xbase {

// Creates an empty table (and its memo file when a field is M). version is a
// dBASE version byte (0x03, 0x30, 0x83, 0x8B, 0xF5 ...); codePage the code-page mark.
bool CreateTable(const std::string &path, const std::vector<FieldDef> &fields, uint8_t version,
                 uint8_t codePage, std::string &err);

// Adds a tag to the table's production index (created when missing) and builds
// it from the existing rows. Expressions are UTF-8 text; forExpr "" for none.
bool CreateTag(DATA4 t, const std::string &name, const std::string &keyExpr, const std::string &forExpr,
               bool descending, bool unique, std::string &err);

// The name of the table's field at index i (from 0); "" past the last.
std::string FieldName(DATA4 t, int i);

// Names of the table's tags, in the index's order.
std::vector<std::string> TagNames(DATA4 t);

// Rewrites the table's index as other FoxPro-family writers build one: leaves
// filled to the last byte, sharing prefix bytes that lie in the previous key's
// trailing blanks. For building test files; no other handle may have it open.
bool PackIndex(DATA4 t, std::string &err);

// Checks every tag against the records: each entry is its record's key, each
// record that belongs in a tag is found there. Reads the whole table.
bool CheckTags(DATA4 t, std::string &problem);

// The bounded wait of d4lock, of the header lock of appends and of the index
// lock, in milliseconds (default 2000).
void SetLockWaitMs(int ms);

// Off, the engine writes indexes as a program that knows nothing of their
// journals would: no journal is written, looked at or applied. For tests
// that stand in for such a program; on unless switched off.
void SetIndexJournal(bool on);

// The record count a table's header gives now, read without its index (a
// table path as mOpen takes it); -1 when the table does not open.
long TableRecordCount(const std::string &path);

// Repair after a process was killed between writing a record and writing its
// index entries: every tag lists record recno once, under the key of the
// record as the file holds it, and no longer under a blank record's key.
bool RelistRecord(DATA4 t, long recno, std::string &err);

}  // namespace xbase
