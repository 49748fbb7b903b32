/*
 * Reads and appends the memo texts that table records refer to by block number, in three layouts
 * chosen from the table's version byte. Open settles the layout and block size that Read and
 * Append then rely on. A block number times the block size is the file offset of a memo. The
 * file's first four bytes hold the number of the next free block, big-endian in FPT files and
 * little-endian in DBT files. Append takes its block from there and moves the number on under a
 * lock, so existing memos are not rewritten.
 */
#include "platform/xbase/memo_file.h"
#include "platform/xbase/xb_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/xbase/xb_io.h"
#include "platform/xbase/xb_lock.h"

namespace xbase {
namespace {

// Upper limit, 64 MiB, on what Read accepts as a memo's length.
constexpr uint32_t kMaxMemo = 64u << 20;

uint32_t Be32(const unsigned char *p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint32_t Le32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void PutBe32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
void PutLe32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool IsFpt(uint8_t version) { return version == 0xF5 || version == 0x30 || version == 0x31; }

std::string MemoPath(const std::string &tablePath, uint8_t version) {
  return SiblingPath(tablePath, IsFpt(version) ? "FPT" : "DBT");
}



}  // namespace

MemoFile::~MemoFile() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<MemoFile> MemoFile::Open(const std::string &tablePath, uint8_t version, bool readOnly,
                                         std::string &err) {
  // From here the object owns the descriptor, so the early returns below close it through the
  // destructor.
  std::unique_ptr<MemoFile> m(new MemoFile);
  std::string path = MemoPath(tablePath, version);
  m->path_ = path;
  m->fd_ = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (m->fd_ < 0) {
    err = "cannot open the memo file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  unsigned char h[8];
  if (!PreadAll(m->fd_, h, 8, 0)) {
    err = "truncated memo file " + path;
    return nullptr;
  }
  if (IsFpt(version)) {
    m->kind_ = Kind::Fpt;
    // The block size is a big-endian 16-bit number at bytes 6 and 7; zero would put every memo at
    // offset 0, so 64 replaces it.
    m->blockSize_ = static_cast<uint32_t>((h[6] << 8) | h[7]);
    if (m->blockSize_ == 0) m->blockSize_ = 64;
  } else {
    m->kind_ = version == 0x8B ? Kind::Dbt4 : Kind::Dbt3;
    m->blockSize_ = 512;
  }
  return m;
}

bool MemoFile::Create(const std::string &tablePath, uint8_t version, std::string &err) {
  std::string path = MemoPath(tablePath, version);
  unsigned char h[512] = {};
  if (IsFpt(version)) {
    // The 512-byte header fills blocks 0 to 7 of 64 bytes, which makes block 8 the first free one.
    PutBe32(h, 512 / 64);  // next free block
    h[6] = 0, h[7] = 64;   // block size
  } else {
    PutLe32(h, 1);
    if (version == 0x8B) h[20] = 2, h[21] = 0;  // block size in 256-byte units (512)
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = PwriteAll(fd, h, sizeof h, 0);
  close(fd);
  if (!ok) err = "cannot write " + path;
  return ok;
}

bool MemoFile::Read(uint32_t block, std::string &out, std::string &err) {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // Widened before multiplying, since a 32-bit product could wrap round to a wrong offset.
  const uint64_t off = static_cast<uint64_t>(block) * blockSize_;
  if (off + 8 > size) {
    err = "memo block " + std::to_string(block) + " lies beyond the memo file";
    return false;
  }
  unsigned char h[8];
  if (!PreadAll(fd_, h, 8, static_cast<off_t>(off))) return false;
  uint64_t start = off, len = 0;
  if (kind_ == Kind::Fpt) {
    start = off + 8;
    len = Be32(h + 4);
  } else if (kind_ == Kind::Dbt4 && h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
    start = off + 8;
    // The stored length counts its own 8-byte header: 13 means 5 bytes of text.
    len = Le32(h + 4) >= 8 ? Le32(h + 4) - 8 : 0;
  } else {
    // dBASE III: text up to 0x1A 0x1A.
    std::string chunk;
    uint64_t pos = off;
    while (pos < size && out.size() < kMaxMemo) {
      chunk.resize(static_cast<size_t>(std::min<uint64_t>(512, size - pos)));
      if (!PreadAll(fd_, chunk.data(), chunk.size(), static_cast<off_t>(pos))) return false;
      // The first 0x1A ends the text, so it does not matter if the closing pair is split between
      // two chunks.
      size_t end = chunk.find('\x1A');
      if (end != std::string::npos) {
        out.append(chunk, 0, end);
        return true;
      }
      out += chunk;
      pos += chunk.size();
    }
    return true;
  }
  // Checked before the resize, so that a damaged length cannot cause a huge allocation or a read
  // past the end.
  if (len > kMaxMemo || start + len > size) {
    err = "memo block " + std::to_string(block) + " is damaged";
    return false;
  }
  out.resize(static_cast<size_t>(len));
  return len == 0 || PreadAll(fd_, out.data(), out.size(), static_cast<off_t>(start));
}

bool MemoFile::Append(std::string_view bytes, uint32_t &block, std::string &err) {
  // Held from reading the next-free number until it is rewritten; otherwise two programs could be
  // given the same block.
  if (!LockByte(fd_, kHeaderLockOffset, true)) {
    err = "the memo file " + path_ + " is locked by another program";
    return false;
  }
  bool ok = false;
  int why = 0;
  unsigned char h[4];
  uint64_t length = 0;
  if (!PreadAll(fd_, h, 4, 0) || !FileLength(fd_, length)) {
    why = errno;
  } else {
    const bool fpt = kind_ == Kind::Fpt;
    block = fpt ? Be32(h) : Le32(h);
    std::string data;
    if (fpt) {
      unsigned char bh[8];
      PutBe32(bh, 1);
      PutBe32(bh + 4, static_cast<uint32_t>(bytes.size()));
      data.assign(reinterpret_cast<char *>(bh), 8);
      data += bytes;
    } else if (kind_ == Kind::Dbt4) {
      unsigned char bh[8] = {0xFF, 0xFF, 0x08, 0x00};
      PutLe32(bh + 4, static_cast<uint32_t>(bytes.size() + 8));
      data.assign(reinterpret_cast<char *>(bh), 8);
      data += bytes;
    } else {
      data.assign(bytes);
      data += "\x1A\x1A";
    }
    // Rounds up to whole blocks. In an FPT file with 64-byte blocks, 100 bytes plus the 8-byte
    // header make 108, hence 2 blocks, padded with zeros to 128 bytes.
    const uint32_t blocks = static_cast<uint32_t>((data.size() + blockSize_ - 1) / blockSize_);
    data.resize(static_cast<size_t>(blocks) * blockSize_, '\0');
    unsigned char next[4];
    if (fpt) PutBe32(next, block + blocks);
    else PutLe32(next, block + blocks);
    // The data goes first and the pointer last, so a failed data write leaves the pointer unmoved.
    // Block 0 is the header and must not be overwritten.
    ok = block > 0 && PwriteAll(fd_, data.data(), data.size(), static_cast<off_t>(block) * blockSize_) &&
         PwriteAll(fd_, next, 4, 0);
    // Blocks past the next-free pointer belong to nobody: a failed append
    // leaves the file as long as it was.
    if (!ok) {
      // The error is saved before ftruncate and the unlock can change errno.
      why = block > 0 ? errno : EINVAL;
      (void)!ftruncate(fd_, static_cast<off_t>(length));
    }
  }
  UnlockByte(fd_, kHeaderLockOffset);
  if (!ok) err = "cannot write the memo file " + path_ + ": " + SystemReason(why);
  return ok;
}

}  // namespace xbase
