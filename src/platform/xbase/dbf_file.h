#pragma once
// One .DBF file: its header and field descriptors, and records read and
// written one at a time by offset (nothing but the header is held in memory).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xbase {

struct Field4 {
  std::string name;  // as stored (upper case as a rule)
  char type = 'C';
  uint16_t length = 0;
  uint8_t decimals = 0;
  uint32_t offset = 0;  // in the record, counting the deleted flag at 0
};

// A field of a table to be created.
struct FieldDef {
  std::string name;
  char type = 'C';
  int length = 0;  // D L I B Y T M take their fixed length when 0
  int decimals = 0;
};

class MemoFile;
class Expr;

// What a table's header says of its layout: parsed once, and shared by the
// process's handles of the file for as long as the header's bytes stay the
// same (record count and date aside, which every append changes). Immutable
// once made, but for the expressions compiled against it (Compiled).
struct TableLayout {
  std::string header;  // the header's bytes, those of the date and the record count zeroed
  std::vector<Field4> fields;
  std::unordered_map<std::string, size_t> byName;  // upper-case name -> the first field of that name
  uint8_t codePage = 0;

  // The expression compiled against these fields: once per text. Null with
  // err set when it does not compile.
  std::shared_ptr<const Expr> Compiled(const std::string &text, std::string &err) const;

 private:
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, std::shared_ptr<const Expr>> compiled_;
};

class DbfFile {
public:
  ~DbfFile();
  // Opens for reading and writing (read-only when writing is refused) and takes
  // a shared flock. Null with err set for a missing or damaged file (and
  // openErrno, when given, set to the open's errno when the open itself failed).
  static std::unique_ptr<DbfFile> Open(const std::string &path, std::string &err, int *openErrno = nullptr);
  static bool Create(const std::string &path, const std::vector<FieldDef> &fields, uint8_t version,
                     uint8_t codePage, std::string &err);

  int Fd() const { return fd_; }
  // The file's identity (device, inode).
  uint64_t Dev() const { return dev_; }
  uint64_t Ino() const { return ino_; }
  const std::string &Path() const { return path_; }
  uint8_t Version() const { return version_; }
  uint8_t CodePage() const { return codePage_; }
  bool HasIndexFlag() const { return (flags_ & 0x01) != 0; }
  bool SetIndexFlag(std::string &err);
  bool ReadOnly() const { return readOnly_; }
  const std::vector<Field4> &Fields() const { return layout_->fields; }
  const TableLayout &Layout() const { return *layout_; }
  const Field4 *FindField(std::string_view name) const;  // without regard to case
  uint16_t RecordLength() const { return recordLength_; }
  uint32_t HeaderLength() const { return headerLength_; }

  // The record count as the header says now (another process may have
  // appended); length, when given, takes the file's length seen with it.
  uint32_t RecordCount(uint64_t *length = nullptr);
  uint32_t CachedCount() const { return count_; }
  bool ReadRecord(uint32_t recno, std::string &buf, std::string &err);
  bool WriteRecord(uint32_t recno, const std::string &buf, std::string &err);
  // Writes buf as record count + 1 (count and the file's length: as read
  // under the header lock the caller holds), the end-of-file mark and the
  // new count.
  // A write that fails part-way (a full disk, a file size limit) is taken
  // back: the length, the count and the end mark are as they were.
  bool AppendRecord(const std::string &buf, uint32_t count, uint64_t length, uint32_t &recno, std::string &err);
  // Takes back record recno when it is still the last one (under the header
  // lock): the count first, then the length and the end mark. False when
  // another record follows it.
  bool TakeBackLast(uint32_t recno, std::string &err);
  std::string BlankRecord() const { return std::string(recordLength_, ' '); }

  // Memo fields: the text of the block the field points to ("" when none).
  bool ReadMemo(const Field4 &f, const std::string &rec, std::string &out, std::string &err);
  bool WriteMemo(const Field4 &f, std::string &rec, std::string_view bytes, std::string &err);

private:
  DbfFile() = default;
  bool ReadHeader(uint64_t size, std::string &err);
  bool ParseHeader(const std::string &head, uint64_t size, std::string &err);
  bool Adopt(std::shared_ptr<const TableLayout> layout, const std::string &head, uint64_t size, std::string &err);
  bool SettledCountAndSize(uint32_t &count, uint64_t &size);
  void TouchDate();
  // Length and end mark as they were before a failed append at off.
  void RestoreEnd(off_t off, uint64_t length);
  MemoFile *Memo(std::string &err);

  int fd_ = -1;
  uint64_t dev_ = 0, ino_ = 0;
  std::string path_;
  bool readOnly_ = false;
  uint8_t version_ = 0, codePage_ = 0, flags_ = 0;
  uint32_t count_ = 0, headerLength_ = 0;
  uint16_t recordLength_ = 0;
  std::shared_ptr<const TableLayout> layout_;
  bool dateTouched_ = false;
  std::unique_ptr<MemoFile> memo_;
};

bool IsMemoType(char type);

}  // namespace xbase
