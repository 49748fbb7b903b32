#pragma once
// Order files and engines for the order tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orders/order.h"
#include "support/temp_dir.h"

namespace ordertest {

// A field of an H record by its position (from 1) and its text.
using OrderField = std::pair<int, std::string>;

// A version-4 H record of a prepaid domestic parcel order with one 4 lb package
// that passes the carrier's rules, and the return service in field 99; a return
// names the party it is picked up from. Fields replace those of the record.
inline std::string ParcelOrderHeader(const std::string &ref, const std::string &returnService = "",
                                     const std::vector<OrderField> &fields_ = {}) {
  std::string fields[145];
  fields[0] = "H";
  fields[1] = "4";
  fields[2] = ref;
  const std::pair<int, const char *> values[] = {
      {5, "Receiver Inc"}, {8, "1 Main St"},    {11, "CA"},          {12, "Toronto"},  {13, "M5V 2T6"},
      {14, "ON"},          {15, "11"},          {16, "P"},           {17, "1"},        {18, "4"},
      {23, "PRE"},         {25, "Main Shipper"}, {26, "4RT52X"},     {29, "1 Sussex Dr"}, {32, "CA"},
      {33, "K1A 0B1"},     {34, "Ottawa"},      {35, "ON"},          {111, "0"},       {141, "1"},
      {142, "1"}};
  for (const auto &[pos, value] : values) fields[pos - 1] = value;
  if (!returnService.empty()) {
    const std::pair<int, const char *> pickup[] = {{81, "4RT52X"},    {82, "Pickup Co"}, {83, "Bo"},
                                                   {84, "6135550111"}, {86, "2 Elgin St"}, {89, "CA"},
                                                   {90, "Ottawa"},     {91, "K1A 0B1"},    {92, "ON"}};
    for (const auto &[pos, value] : pickup) fields[pos - 1] = value;
  }
  fields[98] = returnService;
  if (!returnService.empty()) fields[99] = "20991231";  // the label's upload date
  for (const auto &[pos, value] : fields_) fields[pos - 1] = value;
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
