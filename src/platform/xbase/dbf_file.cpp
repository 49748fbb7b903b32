#include "platform/xbase/dbf_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/xbase/memo_file.h"
#include "platform/xbase/xb_io.h"
#include "platform/xbase/xb_lock.h"

namespace xbase {
namespace {

uint32_t Le32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutLe32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutLe16(unsigned char *p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}



bool KnownVersion(uint8_t v) {
  switch (v) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x83: case 0x8B: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

bool IsVfp(uint8_t v) { return v == 0x30 || v == 0x31; }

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

DbfFile::~DbfFile() {
  memo_.reset();
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<DbfFile> DbfFile::Open(const std::string &path, std::string &err) {
  std::unique_ptr<DbfFile> f(new DbfFile);
  f->path_ = path;
  f->fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (f->fd_ < 0 && IsReadOnlyError(errno)) {
    f->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    f->readOnly_ = true;
  }
  if (f->fd_ < 0) {
    err = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (flock(f->fd_, LOCK_SH | LOCK_NB) != 0) {
    err = path + " is opened exclusively by another program";
    return nullptr;
  }
  if (!f->ParseHeader(err)) {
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
  if (headerLength_ + static_cast<uint64_t>(count) * recordLength_ <= size) return true;
  const off_t headerLock = LockScheme(HasIndexFlag(), headerLength_, recordLength_).Header();
  if (!LockByte(fd_, headerLock, false)) return false;
  unsigned char b[4];
  const bool read = PreadAll(fd_, b, 4, 4) && FileLength(fd_, size);
  UnlockByte(fd_, headerLock);
  if (!read) return false;
  count = Le32(b);
  return true;
}

bool DbfFile::ParseHeader(std::string &err) {
  unsigned char h[32];
  if (!PreadAll(fd_, h, 32, 0)) {
    err = "truncated header";
    return false;
  }
  uint64_t size = 0;
  if (!FileLength(fd_, size)) {
    err = "cannot read the file size: " + SystemReason(errno);
    return false;
  }
  version_ = h[0];
  if (!KnownVersion(version_)) {
    err = "not a dBASE table (version byte " + std::to_string(version_) + ")";
    return false;
  }
  count_ = Le32(h + 4);
  headerLength_ = Le16(h + 8);
  recordLength_ = Le16(h + 10);
  flags_ = h[28];
  codePage_ = h[29];
  if (headerLength_ < 33 || headerLength_ > size) {
    err = "truncated header (header length " + std::to_string(headerLength_) + ")";
    return false;
  }
  if (recordLength_ < 1) {
    err = "record length 0";
    return false;
  }
  std::string desc(headerLength_ - 32, '\0');
  if (!PreadAll(fd_, desc.data(), desc.size(), 32)) {
    err = "truncated header";
    return false;
  }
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
  if (!terminated && n * 32 < desc.size() && desc[n * 32] == '\x0D') terminated = true;
  uint32_t offset = 1;
  fields_.clear();
  for (size_t i = 0; i < n && i * 32 + 32 <= desc.size(); ++i) {
    const auto *d = reinterpret_cast<const unsigned char *>(desc.data() + i * 32);
    Field4 f;
    size_t len = strnlen(reinterpret_cast<const char *>(d), 11);
    f.name.assign(reinterpret_cast<const char *>(d), len);
    f.type = static_cast<char>(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    f.offset = offset;
    if (f.name.empty()) {
      err = "field descriptor " + std::to_string(i + 1) + " has no name";
      return false;
    }
    offset += f.length;
    fields_.push_back(std::move(f));
  }
  if (fields_.empty()) {
    err = "no field descriptors";
    return false;
  }
  if (offset != recordLength_) {
    // Clipper stores C fields longer than 255 as length + 256 * decimals.
    uint32_t wide = 1;
    for (auto &f : fields_) wide += f.type == 'C' ? f.length + 256u * f.decimals : f.length;
    if (wide == recordLength_) {
      wide = 1;
      for (auto &f : fields_) {
        if (f.type == 'C') f.length = static_cast<uint16_t>(f.length + 256u * f.decimals), f.decimals = 0;
        f.offset = wide;
        wide += f.length;
      }
    } else {
      err = "record length " + std::to_string(recordLength_) + " does not match the fields (" +
            std::to_string(offset) + ")";
      if (!terminated) err += "; field descriptors not ended by 0x0D";
      return false;
    }
  }
  if (!SettledCountAndSize(count_, size) ||
      headerLength_ + static_cast<uint64_t>(count_) * recordLength_ > size) {
    err = "file shorter than its " + std::to_string(count_) + " records of " + std::to_string(recordLength_) +
          " bytes";
    return false;
  }
  return true;
}

const Field4 *DbfFile::FindField(std::string_view name) const {
  for (auto &f : fields_)
    if (f.name.size() == name.size() && strncasecmp(f.name.data(), name.data(), name.size()) == 0) return &f;
  return nullptr;
}

uint32_t DbfFile::RecordCount(uint64_t *length) {
  unsigned char b[4];
  if (!PreadAll(fd_, b, 4, 4)) return count_;
  uint32_t n = Le32(b);
  // A count the file cannot hold is not believed.
  uint64_t size = 0;
  if (FileLength(fd_, size) && headerLength_ + static_cast<uint64_t>(n) * recordLength_ <= size) count_ = n;
  if (length) *length = size;
  return count_;
}

bool DbfFile::ReadRecord(uint32_t recno, std::string &buf, std::string &err) {
  if (recno < 1) {
    err = "record 0 does not exist";
    return false;
  }
  buf.resize(recordLength_);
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

void DbfFile::RestoreEnd(off_t off, uint64_t length) {
  // Shrinking and rewriting a byte the file had take no new space.
  if (ftruncate(fd_, static_cast<off_t>(length)) != 0) return;
  if (length > static_cast<uint64_t>(off)) {
    const char eof = '\x1A';
    PwriteAll(fd_, &eof, 1, off);
  }
}

bool DbfFile::AppendRecord(const std::string &buf, uint32_t count, uint64_t length, uint32_t &recno,
                           std::string &err) {
  if (readOnly_) {
    err = path_ + " is read-only";
    return false;
  }
  const uint64_t end = headerLength_ + static_cast<uint64_t>(count) * recordLength_;
  if (length < end) {
    err = "cannot append a record to " + path_ + ": the file is shorter than its header says";
    return false;
  }
  // The record and its end mark first, the count after: a reader never
  // counts a record the file lacks.
  std::string out = buf;
  out += '\x1A';
  const off_t off = static_cast<off_t>(headerLength_) + static_cast<off_t>(count) * recordLength_;
  unsigned char h[7];
  TodayYmd(h);
  PutLe32(h + 3, count + 1);
  if (!PwriteAll(fd_, out.data(), out.size(), off) || !PwriteAll(fd_, h, 7, 1)) {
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

bool DbfFile::TakeBackLast(uint32_t recno, std::string &err) {
  unsigned char b[4];
  if (!PreadAll(fd_, b, 4, 4)) {
    err = "cannot read the header of " + path_ + ": " + SystemReason(errno);
    return false;
  }
  if (recno == 0 || Le32(b) != recno) return false;
  unsigned char c[4];
  PutLe32(c, recno - 1);
  if (!PwriteAll(fd_, c, 4, 4)) {
    err = "cannot write the header of " + path_ + ": " + SystemReason(errno);
    return false;
  }
  count_ = recno - 1;
  const off_t off = static_cast<off_t>(headerLength_) + static_cast<off_t>(recno - 1) * recordLength_;
  RestoreEnd(off, static_cast<uint64_t>(off) + 1);
  return true;
}

bool DbfFile::SetIndexFlag(std::string &err) {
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
  flags_ = b;
  return true;
}

MemoFile *DbfFile::Memo(std::string &err) {
  if (!memo_) memo_ = MemoFile::Open(path_, version_, readOnly_, err);
  return memo_.get();
}

bool DbfFile::ReadMemo(const Field4 &f, const std::string &rec, std::string &out, std::string &err) {
  out.clear();
  uint32_t block = 0;
  if (f.length == 4) {
    block = Le32(reinterpret_cast<const unsigned char *>(rec.data() + f.offset));
  } else {
    for (size_t i = 0; i < f.length; ++i) {
      char c = rec[f.offset + i];
      if (c >= '0' && c <= '9') block = block * 10 + static_cast<uint32_t>(c - '0');
      if (block > 0x7FFFFFFF) return false;
    }
  }
  if (block == 0) return true;
  MemoFile *m = Memo(err);
  return m != nullptr && m->Read(block, out, err);
}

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
    std::string field(f.length - digits.size(), ' ');
    field += digits;
    rec.replace(f.offset, f.length, field);
  }
  return true;
}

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
    int dec = type == 'N' || type == 'F' ? s.decimals : (type == 'Y' ? 4 : 0);
    if (dec < 0 || (dec > 0 && dec + 2 > len)) {
      err = "bad decimals for field " + s.name;
      return false;
    }
    hasMemo = hasMemo || type == 'M';
    unsigned char d[32] = {};
    for (size_t i = 0; i < s.name.size(); ++i) d[i] = static_cast<unsigned char>(toupper(s.name[i]));
    d[11] = static_cast<unsigned char>(type);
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
  if (recLen > 65535) {
    err = "record too long";
    return false;
  }
  desc += '\x0D';
  if (IsVfp(version)) desc.append(263, '\0');
  const uint32_t headerLen = 32 + static_cast<uint32_t>(desc.size());
  unsigned char h[32] = {};
  h[0] = version;
  TodayYmd(h + 1);
  PutLe16(h + 8, static_cast<uint16_t>(headerLen));
  PutLe16(h + 10, static_cast<uint16_t>(recLen));
  if (hasMemo && IsVfp(version)) h[28] = 0x02;
  h[29] = codePage;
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
