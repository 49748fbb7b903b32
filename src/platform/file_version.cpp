// The version of a Windows executable, read from the fixed part of its
// version resource. Every offset read from the file is checked against the
// file's size first, so a damaged or hostile file gives "" and nothing worse.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host_path.h"
#include "platform/utility.h"

namespace util {
namespace {

constexpr uint64_t kMaxFileSize = 256ull << 20;
constexpr uint32_t kResourceVersion = 16;
constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

class Bytes {
public:
  explicit Bytes(std::vector<unsigned char> data) : data_(std::move(data)) {}
  size_t size() const { return data_.size(); }
  bool Has(uint64_t offset, uint64_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::optional<uint32_t> U16(uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return uint32_t(data_[offset]) | uint32_t(data_[offset + 1]) << 8;
  }
  std::optional<uint32_t> U32(uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return uint32_t(data_[offset]) | uint32_t(data_[offset + 1]) << 8 | uint32_t(data_[offset + 2]) << 16 |
           uint32_t(data_[offset + 3]) << 24;
  }

private:
  std::vector<unsigned char> data_;
};

std::optional<Bytes> ReadWholeFile(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxFileSize) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<unsigned char> data(size_t(st.st_size));
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  data.resize(done);
  return Bytes(std::move(data));
}

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// File offset of a relative virtual address, through the section that holds it.
std::optional<uint64_t> RvaToOffset(const std::vector<Section> &sections, uint32_t rva) {
  for (const auto &s : sections) {
    const uint64_t span = std::max(s.virtualSize, s.rawSize);
    if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
      const uint64_t delta = rva - s.virtualAddress;
      if (delta >= s.rawSize) return std::nullopt;  // not backed by file data
      return uint64_t(s.rawOffset) + delta;
    }
  }
  return std::nullopt;
}

// One step down the resource tree: the entry with the given id, or the first
// entry when id is empty. Answers the entry's data word.
std::optional<uint32_t> ResourceEntry(const Bytes &f, uint64_t root, uint64_t dirOffset, std::optional<uint32_t> id) {
  const auto named = f.U16(dirOffset + 12), ids = f.U16(dirOffset + 14);
  if (!named || !ids) return std::nullopt;
  const uint64_t count = uint64_t(*named) + *ids;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t entry = dirOffset + 16 + i * 8;
    const auto name = f.U32(entry), data = f.U32(entry + 4);
    if (!name || !data) return std::nullopt;
    if (!id || (!(*name & 0x80000000u) && *name == *id)) return data;
  }
  return std::nullopt;
}

std::optional<uint64_t> Subdirectory(uint64_t root, uint32_t data) {
  if (!(data & 0x80000000u)) return std::nullopt;
  return root + (data & 0x7FFFFFFFu);
}

std::string FromFixedFileInfo(const Bytes &f, uint64_t offset, uint64_t length) {
  // VS_VERSIONINFO: length, value length, type, key "VS_VERSION_INFO" in
  // UTF-16 with its terminator, padding to 32 bits, then the fixed part.
  static const char kKey[] = "VS_VERSION_INFO";
  if (length < 40 + 52 || !f.Has(offset, length)) return {};
  for (size_t i = 0; i < sizeof kKey; ++i) {
    const auto ch = f.U16(offset + 6 + i * 2);
    if (!ch || *ch != uint32_t(static_cast<unsigned char>(kKey[i]))) return {};
  }
  const auto valueLength = f.U16(offset + 2);
  if (!valueLength || *valueLength < 52) return {};
  const uint64_t fixed = offset + 40;  // 6 + 32 bytes of key, rounded up to 4
  const auto signature = f.U32(fixed), ms = f.U32(fixed + 8), ls = f.U32(fixed + 12);
  if (!signature || *signature != kFixedFileInfoSignature || !ms || !ls) return {};
  return std::to_string(*ms >> 16) + "." + std::to_string(*ms & 0xFFFF) + "." + std::to_string(*ls >> 16) + "." +
         std::to_string(*ls & 0xFFFF);
}

std::string VersionOfImage(const Bytes &f) {
  if (f.U16(0) != 0x5A4Du) return {};  // "MZ"
  const auto pe = f.U32(0x3C);
  if (!pe || f.U32(*pe) != 0x00004550u) return {};  // "PE\0\0"
  const uint64_t coff = uint64_t(*pe) + 4;
  const auto sectionCount = f.U16(coff + 2), optionalSize = f.U16(coff + 16);
  if (!sectionCount || !optionalSize) return {};
  const uint64_t optional = coff + 20;
  const auto magic = f.U16(optional);
  if (!magic) return {};
  uint64_t countAt, dirsAt;
  if (*magic == 0x10B) {
    countAt = optional + 92, dirsAt = optional + 96;
  } else if (*magic == 0x20B) {
    countAt = optional + 108, dirsAt = optional + 112;
  } else {
    return {};
  }
  const auto dirCount = f.U32(countAt);
  if (!dirCount || *dirCount < 3 || dirsAt + 3 * 8 > optional + *optionalSize) return {};
  const auto resourceRva = f.U32(dirsAt + 2 * 8);
  if (!resourceRva || *resourceRva == 0) return {};

  std::vector<Section> sections;
  const uint64_t table = optional + *optionalSize;
  for (uint64_t i = 0; i < *sectionCount; ++i) {
    const uint64_t at = table + i * 40;
    const auto vsize = f.U32(at + 8), va = f.U32(at + 12), rsize = f.U32(at + 16), roff = f.U32(at + 20);
    if (!vsize || !va || !rsize || !roff) return {};
    sections.push_back({*va, *vsize, *rsize, *roff});
  }
  const auto root = RvaToOffset(sections, *resourceRva);
  if (!root) return {};

  // Type (version), then the first name, then the first language.
  auto level = ResourceEntry(f, *root, *root, kResourceVersion);
  for (int depth = 0; depth < 2 && level; ++depth) {
    const auto dir = Subdirectory(*root, *level);
    level = dir ? ResourceEntry(f, *root, *dir, std::nullopt) : std::nullopt;
  }
  if (!level || (*level & 0x80000000u)) return {};
  const uint64_t dataEntry = *root + *level;
  const auto dataRva = f.U32(dataEntry), dataSize = f.U32(dataEntry + 4);
  if (!dataRva || !dataSize) return {};
  const auto data = RvaToOffset(sections, *dataRva);
  if (!data) return {};
  return FromFixedFileInfo(f, *data, *dataSize);
}

}  // namespace

std::string GetFileVersion(std::string_view path) {
  if (path.empty()) return {};
  const auto file = ReadWholeFile(platform::ResolveHostPath(path));
  return file ? VersionOfImage(*file) : std::string();
}

}  // namespace util
