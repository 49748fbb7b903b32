#pragma once
// FoxPro compound index file (NAME.CDX): a directory of tags, each a B+ tree of
// fixed-length binary keys with record numbers. Keys here are already encoded
// (character keys blank-padded to the key length, numbers and dates by
// EncodeNumericKey / EncodeDateKey), so this layer only compares bytes.
// Tag order is (key bytes, recno) ascending; a descending tag is stored
// ascending and its cursor walks it in reverse.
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
  char keyType = 'C';  // 'C' character, 'N' numeric, 'D' date, 'L' logical
  bool descending = false;
  bool unique = false;
};

class CdxTag;

// A position in one tag, in the tag's logical order (reversed for descending).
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
  // Positions on the entry (key, recno) itself; 0 when it is in the tag.
  virtual int SeekEntry(std::string_view key, uint32_t recno) = 0;
  virtual bool Valid() const = 0;
  virtual std::string Key() const = 0;
  virtual uint32_t Recno() const = 0;
};

class CdxFile {
public:
  virtual ~CdxFile() = default;
  // Opens an existing file; null with err set when it is missing or damaged.
  static std::unique_ptr<CdxFile> Open(const std::string &path, bool readOnly, std::string &err);
  // Creates an empty compound index (directory only), replacing any file.
  static std::unique_ptr<CdxFile> Create(const std::string &path, std::string &err);

  virtual std::vector<CdxTagInfo> Tags() const = 0;
  // Adds an empty tag; the caller then inserts a key per record.
  virtual bool AddTag(const CdxTagInfo &info, std::string &err) = 0;
  virtual bool Insert(std::string_view tag, std::string_view key, uint32_t recno, std::string &err) = 0;
  virtual bool Remove(std::string_view tag, std::string_view key, uint32_t recno, std::string &err) = 0;
  virtual std::unique_ptr<CdxCursor> Cursor(std::string_view tag) = 0;
  // Writes what is cached; bumps the header counter so other processes refresh.
  virtual bool Flush(std::string &err) = 0;
  // Re-reads after another process changed the file (header counter moved).
  virtual bool Refresh(std::string &err) = 0;
  virtual int Fd() const = 0;
};

// Key encodings that sort correctly by memcmp.
std::string EncodeNumericKey(double value);  // 8 bytes
double DecodeNumericKey(std::string_view key);
std::string EncodeDateKey(int64_t julianDay);  // 8 bytes; 0 for an empty date
std::string EncodeCharKey(std::string_view bytes, uint16_t keyLen);  // blank-padded / cut

}  // namespace xbase
