#pragma once
// FoxPro compound index file (NAME.CDX): a directory of tags, each a B+ tree of
// fixed-length binary keys with record numbers. Keys here are already encoded
// (character keys blank-padded to the key length, numbers and dates by
// EncodeNumericKey / EncodeDateKey), so this layer only compares bytes.
// Tag order is (key bytes, recno) ascending; a descending tag is stored
// ascending and its cursor walks it in reverse (so equal keys come in
// descending record order there).
//
// Sharing: this layer takes no locks. The caller holds the index lock (Fd())
// around every change: RefreshForWrite() after taking it, then
// Insert/Remove/AddTag, then Flush() before releasing it. Readers call
// Refresh() under their lock before seeking, so a change made by another
// process is seen.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

struct CdxTagInfo {
  std::string name;     // upper case, at most 10 characters
  std::string keyExpr;  // source text
  std::string forExpr;  // "" when the tag has no FOR filter
  uint16_t keyLen = 0;
  // 'C' character, 'N' numeric, 'D' date, 'L' logical. The file does not
  // store it: tags read from a file report 'C' until SetKeyType says otherwise.
  char keyType = 'C';
  bool descending = false;
  bool unique = false;
};

class CdxTag;

// A position in one tag, in the tag's logical order (reversed for descending).
// A cursor stays usable across Insert/Remove/Refresh on its file: its next move
// starts again from the entry it was on (or where that entry would be).
// Every seek and move answers -1 when a damaged page (or a tag that another
// process dropped) stops it; LastError() says why and the cursor is then not
// Valid().
class CdxCursor {
public:
  virtual ~CdxCursor() = default;
  // Positions on the first entry whose key >= key (logical order: <= for a
  // descending tag). 0 exact key found, 2 on the next key, 3 past the end.
  // key must be keyLen bytes.
  virtual int Seek(std::string_view key) = 0;
  virtual int First() = 0;  // 0, or 3 when the tag is empty
  virtual int Last() = 0;
  virtual int Next() = 0;  // 0, or 3 past the end
  virtual int Prev() = 0;  // 0, or 3 before the start
  // Positions on the entry (key, recno) itself; 0 when it is in the tag,
  // otherwise where it would be in logical order (2, or 3 past the end).
  virtual int SeekEntry(std::string_view key, uint32_t recno) = 0;
  virtual bool Valid() const = 0;
  virtual std::string Key() const = 0;
  virtual uint32_t Recno() const = 0;
  virtual std::string LastError() const = 0;
};

class CdxFile {
public:
  virtual ~CdxFile() = default;
  // Opens an existing file; null with err set when it is missing or damaged.
  // A change a killed writer left half-written is rolled back first, or its
  // journal found stale (under the write lock, when it can be had within the
  // lock wait; else the first Refresh under a lock finds it).
  static std::unique_ptr<CdxFile> Open(const std::string &path, bool readOnly, std::string &err);
  // Creates an empty compound index (directory only), replacing any file.
  static std::unique_ptr<CdxFile> Create(const std::string &path, std::string &err);

  virtual std::vector<CdxTagInfo> Tags() const = 0;
  // Adds an empty tag; the caller then inserts a key per record.
  virtual bool AddTag(const CdxTagInfo &info, std::string &err) = 0;
  // Tells the key type of a tag read from a file (it decides the pad byte of
  // the leaf compression: blank for 'C', zero otherwise). Call it after Open
  // and after Refresh for every non-character tag, before using the tag.
  virtual bool SetKeyType(std::string_view tag, char keyType, std::string &err) = 0;
  // Tag names match without regard to case. key must be keyLen bytes.
  // Insert of an entry already present does nothing. On a UNIQUE tag a key
  // that is already there (with any record) is not added: the first record
  // keeps the key, and Insert still answers true. Remove of an entry that is
  // not there fails on an ordinary tag (the index is out of step) and
  // answers true on a UNIQUE tag (the record was never in it).
  virtual bool Insert(std::string_view tag, std::string_view key, uint32_t recno, std::string &err) = 0;
  virtual bool Remove(std::string_view tag, std::string_view key, uint32_t recno, std::string &err) = 0;
  // null when there is no such tag.
  virtual std::unique_ptr<CdxCursor> Cursor(std::string_view tag) = 0;
  // Writes what is cached; bumps the header counter so other processes refresh.
  // Costs one write per changed page plus one for the header, so a batch of
  // changes under one lock is far cheaper than a flush per change.
  virtual bool Flush(std::string &err) = 0;
  // Makes the journal ready before a change writes anything to the table or
  // the index: false, with err naming the journal and the system's reason,
  // when the change must not be made.
  virtual bool PrepareChange(std::string &err) = 0;
  // A journal of a killed change was found stale: another program has
  // written the index since. No change is written until the tags are
  // checked against the records (ResetTags ... FinishRepair), under the
  // table's file lock.
  virtual bool StaleJournal() const = 0;
  // The check's change: each tag named starts again empty, its pages and
  // every page that belongs to nothing go back on the free chain; a tag of
  // buildable whose tree cannot be walked is added to tags (any other such
  // tag fails the reset). Under the write lock.
  virtual bool ResetTags(std::vector<std::string> &tags, const std::vector<std::string> &buildable,
                         std::string &err) = 0;
  // Writes the check's change (with nothing to write, invalidates the stale
  // journal): the index takes changes again.
  virtual bool FinishRepair(std::string &err) = 0;
  // Forgets every change not yet flushed (after a failed step of a change):
  // the next Refresh reads the file as it is.
  virtual void Abandon() = 0;
  // Opened read-only (the file or its folder refuses writing).
  virtual bool ReadOnly() const = 0;
  // Re-reads after another process changed the file (header counter, root
  // or free chain moved). Cheap when nothing changed (one small read). Does
  // nothing while this handle has unflushed changes (the caller still holds
  // its write lock). Cursors stay valid: their next move finds their entry
  // again. A page beyond the size known here makes a read re-check the size.
  virtual bool Refresh(std::string &err) = 0;
  // Refresh before changes: also re-reads the file size, so that new pages
  // never land on pages another program added without telling the header.
  virtual bool RefreshForWrite(std::string &err) = 0;
  // After a failed Refresh: the failure was a change left half-written by a
  // killed writer (its journal is valid). The caller then takes the write
  // lock, calls Recover, and refreshes again.
  virtual bool HotJournal() const = 0;
  // Rolls a killed writer's change back and reloads, or finds its journal
  // stale (StaleJournal). Under the write lock.
  virtual bool Recover(std::string &err) = 0;
  virtual const std::string &JournalPath() const = 0;
  virtual int Fd() const = 0;
  // Writes a copy of the index to path with every tree built afresh as other
  // writers build one: leaves filled to the last byte, sharing prefix bytes
  // that lie in the previous key's trailing pad. For tools and tests that
  // need such files; the caller holds the index lock.
  virtual bool WritePacked(const std::string &path, std::string &err) = 0;
};

// Key encodings that sort correctly by memcmp.
std::string EncodeNumericKey(double value);  // 8 bytes
double DecodeNumericKey(std::string_view key);
std::string EncodeDateKey(int64_t julianDay);  // 8 bytes; 0 for an empty date
std::string EncodeCharKey(std::string_view bytes, uint16_t keyLen);  // blank-padded / cut

}  // namespace xbase
