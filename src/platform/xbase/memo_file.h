#pragma once
// The memo file beside a table: NAME.FPT (FoxPro) or NAME.DBT (dBASE).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xbase {

class MemoFile {
public:
  ~MemoFile();
  // tablePath: the .DBF path; the memo file is found beside it in any case.
  static std::unique_ptr<MemoFile> Open(const std::string &tablePath, uint8_t version, bool readOnly,
                                        std::string &err);
  static bool Create(const std::string &tablePath, uint8_t version, std::string &err);

  bool Read(uint32_t block, std::string &out, std::string &err);
  // Writes bytes in new blocks at the end; block receives the first one.
  bool Append(std::string_view bytes, uint32_t &block, std::string &err);

private:
  enum class Kind { Fpt, Dbt3, Dbt4 };
  MemoFile() = default;
  int fd_ = -1;
  std::string path_;
  Kind kind_ = Kind::Fpt;
  uint32_t blockSize_ = 512;
};

}  // namespace xbase
