#pragma once
// A fresh folder per test, removed with everything in it afterwards, and the
// whole-file reads and writes the tests check files with.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes bytes as they stand, creating the folders on the way.
inline std::string WriteFile(const std::string &path, const std::string &bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orders-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  // Takes over a folder made elsewhere; it is removed all the same.
  explicit TempDir(std::string existing) : path_(std::move(existing)) {}
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }
  // The host's form of a path in this folder: folder, backslash, name.
  std::string HostPath(const std::string &name) const { return path_ + "\\" + name; }

  std::string Write(const std::string &name, const std::string &bytes) const { return WriteFile(*this / name, bytes); }

 private:
  std::string path_;
};
