#pragma once
// Order files and engines for the order tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "orders/order.h"
#include "support/temp_dir.h"

namespace ordertest {

// A version-3 H record of a domestic parcel order with one 4 lb package, and
// the return service in field 99.
inline std::string ParcelOrderHeader(const std::string &ref, const std::string &returnService = "") {
  std::string fields[104];
  fields[0] = "H";
  fields[1] = "3";
  fields[2] = ref;
  const std::pair<int, const char *> values[] = {{5, "Receiver Inc"}, {8, "1 Main St"}, {11, "CA"}, {12, "Toronto"},
                                                 {13, "M5V 2T6"},     {14, "ON"},        {15, "11"}, {16, "P"},
                                                 {17, "1"},           {18, "4"}};
  for (const auto &[pos, value] : values) fields[pos - 1] = value;
  fields[98] = returnService;
  std::string line;
  for (const std::string &f : fields) line += f + ",";
  line.pop_back();
  return line + "\r\n";
}

// A fresh import folder with an engine over its ORDER.TXT.
class OrderFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<TempDir>();
    dir_ = temp_->path();
    path_ = (dir_ / "ORDER.TXT").string();
    engine_ = std::make_unique<TOrder>(&processed_, &errors_, &stop_);
  }
  void TearDown() override {
    engine_.reset();
    temp_.reset();
  }
  // Writes the order file and opens the engine on it in mode (2 or 3).
  void UseFile(const std::string &bytes, int mode = 3) {
    WriteFile(path_, bytes);
    engine_->Mode = static_cast<uint8_t>(mode);
    engine_->OrderFilePath = path_;
  }
  bool FileLeft() const { return std::filesystem::exists(path_); }

  std::unique_ptr<TempDir> temp_;
  std::filesystem::path dir_;
  std::string path_;
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;
  std::unique_ptr<TOrder> engine_;
};

}  // namespace ordertest
