#pragma once
// The host's INI files with the platform's semantics: sections and keys match
// without regard to case, the first of duplicate keys wins, values are trimmed,
// a pair of enclosing quotes is stripped, key order and comments are kept.
// Every write re-reads the file (the host rewrites it while we run) and replaces
// it atomically. On disk Windows-1252 with CRLF; in memory UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TIniFile {
public:
  explicit TIniFile(std::string hostPath);

  const std::string &FileName() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Keys of a section in file order (first of duplicates only).
  std::vector<std::string> ReadSectionKeys(std::string_view section) const;
  // key=value pairs of a section in file order, values as ReadString gives them.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

  // False when the system refused the write; LastError() then holds
  // "Unable to write to <file>".
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  bool EraseKey(std::string_view section, std::string_view key);

  const std::string &LastError() const { return lastError_; }

private:
  std::string path_;
  std::string lastError_;
};

// Integer text as the platform reads it: optional sign and decimal digits, or
// hexadecimal after "0x"/"0X", within 32 bits; false for anything else.
bool ParseIniInteger(std::string_view text, int32_t &out);

}  // namespace platform
