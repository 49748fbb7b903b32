/*
 * Reads, writes, appends and creates .DBF tables through positioned reads and writes on one
 * descriptor. Opening goes from the file's identity to its header, which is either matched with a
 * layout parsed earlier for the same device and inode or parsed anew and kept for the next open.
 * Both ways end in Adopt, which sets the header and record lengths that the record offsets are
 * computed from, so the record and memo calls need a successful Open first. Layouts are shared by
 * the handles of the process and not changed once kept, while the count, flags and memo file
 * belong to one handle.
 */
#include "platform/xbase/dbf_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/utility.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/memo_file.h"
#include "platform/xbase/xb_io.h"
#include "platform/xbase/xb_lock.h"

namespace xbase {
namespace {

// The top byte is widened before its shift because a value of 0x80 or more moved up 24 bits would
// not fit a signed int. The bytes 10 27 00 00 (hex) give 10000.
uint32_t Le32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutLe32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutLe16(unsigned char *p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}



// Both ParseHeader and Create ask this, so a table that Create makes is not refused for its
// version when it is opened.
bool KnownVersion(uint8_t v) {
  switch (v) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x83: case 0x8B: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

// These versions hold a memo's block number as 4 binary bytes instead of 10 digits, and Create
// gives them a longer header.
bool IsVfp(uint8_t v) { return v == 0x30 || v == 0x31; }

// Zero means that the type sets no length of its own and Create takes the one in the definition.
int FixedLength(char type, uint8_t version) {
  switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'I': return 4;
    case 'B': case 'Y': case 'T': return 8;
    case 'M': return IsVfp(version) ? 4 : 10;
    default: return 0;
  }
}

// Writes the three bytes in the header's order: year, month, day. The year 2024 is stored as 124,
// and tm_mon counts from 0, hence the 1 added.
void TodayYmd(unsigned char out[3]) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  out[0] = static_cast<unsigned char>(tm.tm_year);  // years since 1900
  out[1] = static_cast<unsigned char>(tm.tm_mon + 1);
  out[2] = static_cast<unsigned char>(tm.tm_mday);
}

}  // namespace

bool IsMemoType(char type) { return type == 'M' || type == 'G' || type == 'P'; }

// Closing the descriptor also gives up the shared flock that Open took.
DbfFile::~DbfFile() {
  memo_.reset();
  if (fd_ >= 0) close(fd_);
}

namespace {

// Layouts by file identity. A table's layout is asked for at every open, and
// the host's tables are few: a bounded map, emptied when full.
class Layouts {
 public:
  // Null when nothing is kept. An inode number can be used again for another file and a table can
  // be rebuilt in place, so a layout found here holds only once SameLayout has compared it with
  // the header just read.
  std::shared_ptr<const TableLayout> Find(uint64_t dev, uint64_t ino) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = layouts_.find({dev, ino});
    return it == layouts_.end() ? nullptr : it->second;
  }
  // Emptying the map does not harm open tables: each handle holds its own shared pointer to its
  // layout, and a dropped layout is parsed again at the next open.
  void Keep(uint64_t dev, uint64_t ino, std::shared_ptr<const TableLayout> layout) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (layouts_.size() >= kMaxLayouts) layouts_.clear();
    layouts_[{dev, ino}] = std::move(layout);
  }

 private:
  static constexpr size_t kMaxLayouts = 512;
  std::mutex mutex_;
  std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<const TableLayout>> layouts_;
};

Layouts &TheLayouts() {
  static Layouts layouts;
  return layouts;
}

// The header bytes that say nothing of the layout: the date of the last
// update and the record count.
constexpr size_t kDateAndCount = 1, kDateAndCountEnd = 8;

// Compares byte 0 and everything from byte 8 on, which takes in the header length, the record
// length and the descriptors. A head shorter than the known header is refused before memcmp could
// run past its end.
bool SameLayout(const TableLayout &layout, const std::string &head) {
  const std::string &known = layout.header;
  return head.size() >= known.size() && std::memcmp(head.data(), known.data(), kDateAndCount) == 0 &&
         std::memcmp(head.data() + kDateAndCountEnd, known.data() + kDateAndCountEnd,
                     known.size() - kDateAndCountEnd) == 0;
}

// The bytes of a first read of a header not seen before: enough for the
// descriptors of most tables.
constexpr size_t kFirstHeaderRead = 4096;

}  // namespace

// Null with err on failure, and the half-made handle closes its descriptor as it goes out of
// scope. openErrno is set only when the file itself cannot be opened, not for a lock or header
// failure.
std::unique_ptr<DbfFile> DbfFile::Open(const std::string &path, std::string &err, int *openErrno) {
  std::unique_ptr<DbfFile> f(new DbfFile);
  f->path_ = path;
  f->fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // A table that may not be written is still opened for reading; readOnly_ then makes the writing
  // methods refuse before they touch the file.
  if (f->fd_ < 0 && IsReadOnlyError(errno)) {
    f->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    f->readOnly_ = true;
  }
  if (f->fd_ < 0) {
    if (openErrno) *openErrno = errno;
    err = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // Shared locks of several handles and programs live side by side; only an exclusive flock stops
  // this one. LOCK_NB makes the open fail at once instead of waiting for it.
  if (flock(f->fd_, LOCK_SH | LOCK_NB) != 0) {
    err = path + " is opened exclusively by another program";
    return nullptr;
  }
  uint64_t size = 0;
  // Must come before ReadHeader, which looks up the known layout by dev_ and ino_ and needs the
  // size to bound its read.
  if (!FileIdentity(f->fd_, f->dev_, f->ino_, size)) {
    err = path + ": cannot read the file's status: " + SystemReason(errno);
    return nullptr;
  }
  if (!f->ReadHeader(size, err)) {
    err = path + ": " + err;
    return nullptr;
  }
  return f;
}

// Another process may be appending while we open. An append writes the record
// before the count, so a count read before the size never claims a record the
// file lacks; should they still disagree, both are read again while no append
// is under way (under the header lock, shared).
bool DbfFile::SettledCountAndSize(uint32_t &count, uint64_t &size) {
  // The usual case takes no lock. With a 97-byte header and 20-byte records, a count of 3 needs
  // 157 bytes; a file of exactly 157, without an end mark, passes. The count is widened to 64 bits
  // so that a large table's product cannot wrap.
  if (headerLength_ + static_cast<uint64_t>(count) * recordLength_ <= size) return true;
  // The lock's place is computed from the index flag and both lengths, so Adopt must have set
  // these members before it calls here.
  const off_t headerLock = LockScheme(HasIndexFlag(), headerLength_, recordLength_).Header();
  if (!LockByte(fd_, headerLock, false)) return false;
  unsigned char b[4];
  const bool read = PreadAll(fd_, b, 4, 4) && FileLength(fd_, size);
  UnlockByte(fd_, headerLock);
  if (!read) return false;
  // True means here that both values were read again, not that they agree; Adopt compares them
  // once more.
  count = Le32(b);
  return true;
}

// One read of the header: as long as the layout known for the file when
// there is one (its bytes then tell whether it still holds), else a first
// read long enough for most tables.
bool DbfFile::ReadHeader(uint64_t size, std::string &err) {
  std::shared_ptr<const TableLayout> known = TheLayouts().Find(dev_, ino_);
  const size_t want = std::min<uint64_t>(size, known ? known->header.size() : kFirstHeaderRead);
  // The fixed part of the header is 32 bytes, and Adopt and ParseHeader read as far as byte 29
  // without a further check.
  if (want < 32) {
    err = "truncated header";
    return false;
  }
  std::string head(want, '\0');
  if (!PreadAll(fd_, head.data(), want, 0)) {
    err = "truncated header";
    return false;
  }
  // A known layout that no longer matches is not an error: the bytes already read go to
  // ParseHeader, which replaces the kept layout.
  if (known && SameLayout(*known, head)) return Adopt(std::move(known), head, size, err);
  return ParseHeader(head, size, err);
}

// Takes the layout's fields and the record count of head, the header as read now.
bool DbfFile::Adopt(std::shared_ptr<const TableLayout> layout, const std::string &head, uint64_t size,
                    std::string &err) {
  // The count, lengths and flags come from head and not from the layout, whose copy of the header
  // has its date and count zeroed.
  const auto *h = reinterpret_cast<const unsigned char *>(head.data());
  version_ = h[0];
  count_ = Le32(h + 4);
  headerLength_ = Le16(h + 8);
  recordLength_ = Le16(h + 10);
  flags_ = h[28];
  codePage_ = h[29];
  layout_ = std::move(layout);
  // The second test is needed because a settled reading can still show a file too short for its
  // count, as after a truncation.
  if (!SettledCountAndSize(count_, size) ||
      headerLength_ + static_cast<uint64_t>(count_) * recordLength_ > size) {
    err = "file shorter than its " + std::to_string(count_) + " records of " + std::to_string(recordLength_) +
          " bytes";
    return false;
  }
  return true;
}

bool DbfFile::ParseHeader(const std::string &first, uint64_t size, std::string &err) {
  const auto *h = reinterpret_cast<const unsigned char *>(first.data());
  if (!KnownVersion(h[0])) {
    err = "not a dBASE table (version byte " + std::to_string(h[0]) + ")";
    return false;
  }
  const uint32_t headerLength = Le16(h + 8);
  const uint16_t recordLength = Le16(h + 10);
  // 33 is the 32-byte fixed part plus at least the one byte that ends the descriptors.
  if (headerLength < 33 || headerLength > size) {
    err = "truncated header (header length " + std::to_string(headerLength) + ")";
    return false;
  }
  if (recordLength < 1) {
    err = "record length 0";
    return false;
  }
  // Cuts off record data when the first read went past the header, and reads the rest when it fell
  // short. With 200 fields the header is 32 + 200 * 32 + 1 = 6433 bytes, so after a first read of
  // 4096 another 2337 are read from offset 4096.
  std::string head = first.substr(0, headerLength);
  if (head.size() < headerLength) {
    const size_t had = head.size();
    head.resize(headerLength);
    if (!PreadAll(fd_, head.data() + had, headerLength - had, static_cast<off_t>(had))) {
      err = "truncated header";
      return false;
    }
  }
  // A view into head, which must not be resized or moved from while the descriptors are being
  // read.
  const std::string_view desc = std::string_view(head).substr(32);
  // The descriptors end at 0x0D; a missing mark is tolerated when the fields
  // still add up to the record length.
  size_t n = 0;
  bool terminated = false;
  while (n * 32 + 32 <= desc.size()) {
    if (desc[n * 32] == '\x0D') {
      terminated = true;
      break;
    }
    if (desc[n * 32] == '\0') break;
    ++n;
  }
  // The loop looks only at places with 32 whole bytes left, so a mark that is the header's last
  // byte is found here. With 3 fields, desc has 97 bytes: the loop stops at n = 3, and the mark is
  // at 96.
  if (!terminated && n * 32 < desc.size() && desc[n * 32] == '\x0D') terminated = true;
  auto layout = std::make_shared<TableLayout>();
  std::vector<Field4> &fields = layout->fields;
  fields.reserve(n);
  // Byte 0 of a record is its deletion mark, so the first field begins at 1.
  uint32_t offset = 1;
  for (size_t i = 0; i < n && i * 32 + 32 <= desc.size(); ++i) {
    const auto *d = reinterpret_cast<const unsigned char *>(desc.data() + i * 32);
    Field4 f;
    // The name takes up to 11 bytes and need not be ended by a zero when it fills them.
    size_t len = strnlen(reinterpret_cast<const char *>(d), 11);
    f.name.assign(reinterpret_cast<const char *>(d), len);
    f.type = static_cast<char>(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    // Offsets are summed from the lengths; the offset that a descriptor may carry in its bytes 12
    // to 15 is not read.
    f.offset = offset;
    if (f.name.empty()) {
      err = "field descriptor " + std::to_string(i + 1) + " has no name";
      return false;
    }
    offset += f.length;
    fields.push_back(std::move(f));
  }
  if (fields.empty()) {
    err = "no field descriptors";
    return false;
  }
  // The sum of the lengths, deletion mark included, must equal the header's record length, or
  // every later field would be read from the wrong place.
  if (offset != recordLength) {
    // Clipper stores C fields longer than 255 as length + 256 * decimals.
    uint32_t wide = 1;
    // Tried as a sum first, so the fields change only when this reading fits. One C field with
    // length byte 44 and decimals 1 gives 44 + 256 = 300, hence a record length of 301, where the
    // plain reading gave 45.
    for (auto &f : fields) wide += f.type == 'C' ? f.length + 256u * f.decimals : f.length;
    if (wide == recordLength) {
      wide = 1;
      for (auto &f : fields) {
        if (f.type == 'C') f.length = static_cast<uint16_t>(f.length + 256u * f.decimals), f.decimals = 0;
        // Widening one field moves all those after it, so every offset is set again.
        f.offset = wide;
        wide += f.length;
      }
    } else {
      err = "record length " + std::to_string(recordLength) + " does not match the fields (" +
            std::to_string(offset) + ")";
      if (!terminated) err += "; field descriptors not ended by 0x0D";
      return false;
    }
  }
  // emplace keeps the first of two fields with the same name, and FindField then finds that one.
  // Names are upper-cased here and in the lookup, which makes it blind to ASCII case.
  for (size_t i = 0; i < fields.size(); ++i) layout->byName.emplace(util::UpperAscii(fields[i].name), i);
  layout->codePage = h[29];
  layout->header = head;
  // Date and count change while the layout stays the same, so they are blanked in the kept copy;
  // SameLayout skips these bytes.
  std::memset(layout->header.data() + kDateAndCount, 0, kDateAndCountEnd - kDateAndCount);
  std::shared_ptr<const TableLayout> made = std::move(layout);
  // Kept before Adopt checks the count against the size: the layout holds even when this open
  // fails on a short file.
  TheLayouts().Keep(dev_, ino_, made);
  return Adopt(std::move(made), head, size, err);
}

// The lock is held while compiling, so handles sharing the layout do not compile one text twice. A
// text that fails is not kept: each call compiles it again and so gets its own err.
std::shared_ptr<const Expr> TableLayout::Compiled(const std::string &text, std::string &err) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = compiled_.find(text);
  if (it != compiled_.end()) return it->second;
  std::shared_ptr<const Expr> e = Expr::Compile(text, fields, codePage, err);
  if (e) compiled_.emplace(text, e);
  return e;
}

// Null when there is no such field. The pointer goes into the shared layout and is good as long as
// that layout is held.
const Field4 *DbfFile::FindField(std::string_view name) const {
  auto it = layout_->byName.find(util::UpperAscii(name));
  return it == layout_->byName.end() ? nullptr : &layout_->fields[it->second];
}

// Reads the count from the file each time, since other programs append too, and falls back on the
// last count believed. length is set only when the count could be read.
uint32_t DbfFile::RecordCount(uint64_t *length) {
  unsigned char b[4];
  if (!PreadAll(fd_, b, 4, 4)) return count_;
  uint32_t n = Le32(b);
  // A count the file cannot hold is not believed.
  uint64_t size = 0;
  // The size is taken after the count, so an append in between only makes the file longer than
  // needed. With a 97-byte header and 20-byte records, a count of 5 needs 197 bytes; at 180 the
  // former count stays.
  if (FileLength(fd_, size) && headerLength_ + static_cast<uint64_t>(n) * recordLength_ <= size) count_ = n;
  if (length) *length = size;
  return count_;
}

bool DbfFile::ReadRecord(uint32_t recno, std::string &buf, std::string &err) {
  // Record numbers start at 1; for 0 the subtraction below would wrap to 4294967295.
  if (recno < 1) {
    err = "record 0 does not exist";
    return false;
  }
  buf.resize(recordLength_);
  // With a 97-byte header and 20-byte records, record 3 begins at 97 + 2 * 20 = 137. The number is
  // not compared with the count; a place beyond the file's end fails in the read.
  const off_t off = static_cast<off_t>(headerLength_) + static_cast<off_t>(recno - 1) * recordLength_;
  if (!PreadAll(fd_, buf.data(), recordLength_, off)) {
    err = "record " + std::to_string(recno) + " cannot be read";
    return false;
  }
  return true;
}

// The date of the last update: a courtesy to other programs, so a failure
// to write it fails nothing (it is tried again with the next write).
void DbfFile::TouchDate() {
  // One successful write of the date, here or in AppendRecord, is enough for the life of the
  // handle.
  if (dateTouched_) return;
  unsigned char ymd[3];
  TodayYmd(ymd);
  dateTouched_ = PwriteAll(fd_, ymd, 3, 1);
}

bool DbfFile::WriteRecord(uint32_t recno, const std::string &buf, std::string &err) {
  if (readOnly_) {
    err = path_ + " is read-only";
    return false;
  }
  // buf is the whole record, deletion mark included. A longer one would run into the next record,
  // and a shorter one would leave old bytes behind its end.
  if (recno < 1 || buf.size() != recordLength_) {
    err = "bad record write";
    return false;
  }
  const off_t off = static_cast<off_t>(headerLength_) + static_cast<off_t>(recno - 1) * recordLength_;
  if (!PwriteAll(fd_, buf.data(), buf.size(), off)) {
    err = "cannot write record " + std::to_string(recno) + " of " + path_ + ": " + SystemReason(errno);
    return false;
  }
  TouchDate();
  return true;
}

// off is where the appended record began and length is what the file is to keep. For 3 records of
// 20 bytes after a 97-byte header, off is 157: a length of 158 puts the end mark back at 157,
// while a length of 157 means there was none and none is written.
void DbfFile::RestoreEnd(off_t off, uint64_t length) {
  // Shrinking and rewriting a byte the file had take no new space.
  if (ftruncate(fd_, static_cast<off_t>(length)) != 0) return;
  if (length > static_cast<uint64_t>(off)) {
    const char eof = '\x1A';
    PwriteAll(fd_, &eof, 1, off);
  }
}

// count and length must describe the file as it stands. No lock is taken here, so the caller keeps
// other appends out; two starting from the same count would write to the same place.
bool DbfFile::AppendRecord(const std::string &buf, uint32_t count, uint64_t length, uint32_t &recno,
                           std::string &err) {
  if (readOnly_) {
    err = path_ + " is read-only";
    return false;
  }
  const uint64_t end = headerLength_ + static_cast<uint64_t>(count) * recordLength_;
  // Writing past a short file's end would leave a gap that reads as records of zero bytes. A
  // length equal to end is accepted: the file merely lacks an end mark.
  if (length < end) {
    err = "cannot append a record to " + path_ + ": the file is shorter than its header says";
    return false;
  }
  // The record and its end mark first, the count after: a reader never
  // counts a record the file lacks.
  std::string out = buf;
  out += '\x1A';
  const off_t off = static_cast<off_t>(headerLength_) + static_cast<off_t>(count) * recordLength_;
  // Date and count lie side by side in header bytes 1 to 7, so one write sets both.
  unsigned char h[7];
  TodayYmd(h);
  PutLe32(h + 3, count + 1);
  if (!PwriteAll(fd_, out.data(), out.size(), off) || !PwriteAll(fd_, h, 7, 1)) {
    // Saved first because the calls in RestoreEnd may change errno before the message is made.
    const int e = errno;
    RestoreEnd(off, length);
    err = "cannot append a record to " + path_ + ": " + SystemReason(e);
    return false;
  }
  dateTouched_ = true;
  count_ = count + 1;
  recno = count_;
  return true;
}

// Undoes an append, but only while the record is still the last by the header's count. If another
// was appended since, or recno is 0, the answer is false with err left as it was.
bool DbfFile::TakeBackLast(uint32_t recno, std::string &err) {
  unsigned char b[4];
  if (!PreadAll(fd_, b, 4, 4)) {
    err = "cannot read the header of " + path_ + ": " + SystemReason(errno);
    return false;
  }
  if (recno == 0 || Le32(b) != recno) return false;
  unsigned char c[4];
  PutLe32(c, recno - 1);
  // The count goes down before the file shrinks, the reverse of an append, so that here too the
  // header does not count a record the file lacks.
  if (!PwriteAll(fd_, c, 4, 4)) {
    err = "cannot write the header of " + path_ + ": " + SystemReason(errno);
    return false;
  }
  count_ = recno - 1;
  const off_t off = static_cast<off_t>(headerLength_) + static_cast<off_t>(recno - 1) * recordLength_;
  // Leaves one byte after the remaining records, for the end mark. Taking back record 3 of 20
  // bytes after a 97-byte header gives off 137 and a file of 138 bytes.
  RestoreEnd(off, static_cast<uint64_t>(off) + 1);
  return true;
}

bool DbfFile::SetIndexFlag(std::string &err) {
  // Tested before readOnly_, so a read-only table that already has the flag succeeds.
  if (flags_ & 0x01) return true;
  unsigned char b = flags_ | 0x01;
  if (readOnly_) {
    err = path_ + " is read-only";
    return false;
  }
  if (!PwriteAll(fd_, &b, 1, 28)) {
    err = "cannot write the header of " + path_ + ": " + SystemReason(errno);
    return false;
  }
  // Set only after the write, so a failure leaves the handle in step with the file and the next
  // call tries again.
  flags_ = b;
  return true;
}

// Opened at the first use, so a table whose memos are not asked for does not need its memo file. A
// failed open leaves memo_ null and is tried again by the next call. The handle owns the result.
MemoFile *DbfFile::Memo(std::string &err) {
  if (!memo_) memo_ = MemoFile::Open(path_, version_, readOnly_, err);
  return memo_.get();
}

bool DbfFile::ReadMemo(const Field4 &f, const std::string &rec, std::string &out, std::string &err) {
  out.clear();
  uint32_t block = 0;
  // The field's length tells the two forms apart: 4 bytes are a binary number, anything else is
  // digits padded with blanks, which the loop passes over.
  if (f.length == 4) {
    block = Le32(reinterpret_cast<const unsigned char *>(rec.data() + f.offset));
  } else {
    for (size_t i = 0; i < f.length; ++i) {
      char c = rec[f.offset + i];
      if (c >= '0' && c <= '9') block = block * 10 + static_cast<uint32_t>(c - '0');
      if (block > 0x7FFFFFFF) return false;
    }
  }
  // Block 0 is an empty memo: true with out empty, and the memo file is not opened.
  if (block == 0) return true;
  MemoFile *m = Memo(err);
  return m != nullptr && m->Read(block, out, err);
}

// Changes rec in memory only; the caller still has to write the record. The bytes go to the memo
// file first, so a failure there leaves rec with its former block. Empty bytes need no block and
// store 0, or all blanks in a text field.
bool DbfFile::WriteMemo(const Field4 &f, std::string &rec, std::string_view bytes, std::string &err) {
  uint32_t block = 0;
  if (!bytes.empty()) {
    MemoFile *m = Memo(err);
    if (m == nullptr || !m->Append(bytes, block, err)) return false;
  }
  if (f.length == 4) {
    PutLe32(reinterpret_cast<unsigned char *>(rec.data() + f.offset), block);
  } else {
    std::string digits = block == 0 ? std::string() : std::to_string(block);
    if (digits.size() > f.length) {
      err = "memo block number does not fit";
      return false;
    }
    // Right-aligned: block 123 in a field of 10 becomes seven blanks and then 123.
    std::string field(f.length - digits.size(), ' ');
    field += digits;
    rec.replace(f.offset, f.length, field);
  }
  return true;
}

// Checks all definitions and builds the header in memory before the path is opened, because
// opening empties a file already there; a refused definition thus leaves it alone.
bool DbfFile::Create(const std::string &path, const std::vector<FieldDef> &defs, uint8_t version,
                     uint8_t codePage, std::string &err) {
  if (!KnownVersion(version)) {
    err = "unsupported table version " + std::to_string(version);
    return false;
  }
  if (defs.empty()) {
    err = "a table needs at least one field";
    return false;
  }
  std::string desc;
  uint32_t recLen = 1;
  bool hasMemo = false;
  for (auto &s : defs) {
    if (s.name.empty() || s.name.size() > 10) {
      err = "bad field name \"" + s.name + "\"";
      return false;
    }
    const char type = static_cast<char>(toupper(static_cast<unsigned char>(s.type)));
    if (std::strchr("CNFLDIBYTM", type) == nullptr) {
      err = std::string("unsupported field type ") + s.type;
      return false;
    }
    int len = FixedLength(type, version);
    if (len == 0) len = s.length;
    if (len < 1 || len > 254 || (type == 'C' && len > 254)) {
      err = "bad length for field " + s.name;
      return false;
    }
    // Types without decimals get 0 whatever the definition says. For a C field this matters:
    // ParseHeader can read its decimals byte as the high part of a length.
    int dec = type == 'N' || type == 'F' ? s.decimals : (type == 'Y' ? 4 : 0);
    // The decimals need room for the point and one digit before it: length 5 with 3 decimals
    // passes, length 4 with 3 does not.
    if (dec < 0 || (dec > 0 && dec + 2 > len)) {
      err = "bad decimals for field " + s.name;
      return false;
    }
    hasMemo = hasMemo || type == 'M';
    unsigned char d[32] = {};
    // With names held to 10 bytes, the eleventh stays zero and ends the name.
    for (size_t i = 0; i < s.name.size(); ++i) d[i] = static_cast<unsigned char>(toupper(s.name[i]));
    d[11] = static_cast<unsigned char>(type);
    // Before this field's length is added, recLen is the field's offset in the record.
    PutLe32(d + 12, recLen);
    d[16] = static_cast<unsigned char>(len);
    d[17] = static_cast<unsigned char>(dec);
    if (type == 'M' && IsVfp(version)) d[18] = 0x04;  // binary pointer
    desc.append(reinterpret_cast<char *>(d), 32);
    recLen += static_cast<uint32_t>(len);
  }
  if (hasMemo && !(version == 0x83 || version == 0x8B || version == 0xF5 || IsVfp(version))) {
    err = "memo fields need table version 0x83, 0x8B, 0xF5 or 0x30";
    return false;
  }
  // The header keeps the record length in 16 bits.
  if (recLen > 65535) {
    err = "record too long";
    return false;
  }
  desc += '\x0D';
  // These versions reserve 263 bytes after the mark for the path of the owning database; zeros
  // mean a free table. The header length must count them, as the records begin after them: 3
  // fields give 129 bytes, or 392 here.
  if (IsVfp(version)) desc.append(263, '\0');
  const uint32_t headerLen = 32 + static_cast<uint32_t>(desc.size());
  unsigned char h[32] = {};
  h[0] = version;
  TodayYmd(h + 1);
  PutLe16(h + 8, static_cast<uint16_t>(headerLen));
  PutLe16(h + 10, static_cast<uint16_t>(recLen));
  if (hasMemo && IsVfp(version)) h[28] = 0x02;
  h[29] = codePage;
  // The count in bytes 4 to 7 is still zero from the initialisation, so the table starts without
  // records and the end mark follows the header directly.
  std::string file(reinterpret_cast<char *>(h), 32);
  file += desc;
  file += '\x1A';
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = PwriteAll(fd, file.data(), file.size(), 0);
  close(fd);
  if (!ok) {
    err = "cannot write " + path;
    return false;
  }
  if (hasMemo) return MemoFile::Create(path, version, err);
  return true;
}

}  // namespace xbase
