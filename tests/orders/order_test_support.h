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
