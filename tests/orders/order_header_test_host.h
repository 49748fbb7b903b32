#pragma once
// An installation for the order-mapping tests: the persist/host tables with
// tests/fixtures/ordermap laid over them (every lane of the service
// catalogue, countries, chemicals, shipper names), the settings object over
// it, and an order engine that reads order lines into shipments the way a
// pass frames them, keeping each shipment for the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orders/order.h"
#include "platform/utility.h"
#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"

class OrderMapTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHost(); }
  void TearDown() override { Stop(); }

  // Host settings; [RLX] and [IDG] keys go to TVSystem.ini.
  void StartHost(const std::vector<IniSetting> &values = {}) {
    Stop();
    host_ = BuildHostWithOverlay("persist/host", "ordermap");
    ASSERT_TRUE(PointFoldersAtHost(host_));
    std::vector<IniSetting> program, system;
    for (const IniSetting &v : values) (v.Section == "RLX" || v.Section == "IDG" ? system : program).push_back(v);
    ASSERT_TRUE(WriteIniSettings(Path("TOLVARIN.INI"), program));
    ASSERT_TRUE(WriteIniSettings(Path("TVSystem.ini"), system));
    db_ = std::make_unique<ScopedDatabase>();
    settings_ = std::make_unique<ScopedSettings>(Path("TOLVARIN.INI"), true);
    order_ = std::make_unique<TOrder>(&processed_, &errors_, &stop_);
    order_->Mode = 3;
  }

  void Stop() {
    order_.reset();
    settings_.reset();
    db_.reset();
  }

  std::string Path(const std::string &name) const { return host_ + "\\" + name; }

  // Reads the lines as an order file: an H line of version 2 or more starts
  // a shipment (then given to Prepare, to stand for a default shipment),
  // read with Overwrite unless Merge is set (version 2 always overwrites);
  // detail lines of their minimum version add to it.
  std::vector<std::unique_ptr<TNACBShipment>> Read(const std::vector<std::string> &lines, bool Merge = false,
                                                   const std::function<void(TShipment &)> &Prepare = {}) {
    {
      std::ofstream out(host_ + "/ORDER.TXT", std::ios::binary | std::ios::trunc);
      for (const std::string &line : lines) out << line << "\r\n";
    }
    return ReadOrderFile(Merge, Prepare);
  }

  // Reads the installation's ORDER.TXT as Read does.
  std::vector<std::unique_ptr<TNACBShipment>> ReadOrderFile(bool Merge = false,
                                                            const std::function<void(TShipment &)> &Prepare = {}) {
    std::vector<std::unique_ptr<TNACBShipment>> orders;
    TOrder &o = *order_;
    o.OrderFilePath = Path("ORDER.TXT");
    o.AtEndOfFile = o.AtEndOfLine = false;
    if (!o.OpenOrderFile()) {
      ADD_FAILURE() << "cannot open the order file";
      return orders;
    }
    o.CountryTable = mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\COUNTRY", "CODE");
    auto finish = [&] {
      if (o.CurrentShipment) orders.push_back(std::move(o.CurrentShipment));
    };
    while (!o.AtEndOfFile) {
      const std::string type = o.ReadField();
      if (type == "H") {
        finish();
        const int version = util::atoi(o.ReadField());
        if (version >= 2) {
          const std::string reference0 = o.ReadField();
          o.StartNewOrder();  // from the default shipment in intermediate processing
          if (Prepare) Prepare(*o.CurrentShipment);
          o.ParseHeader(reference0, version, version == 2 || !Merge);
        }
      } else if (o.CurrentShipment && !type.empty()) {
        const int version = util::atoi(o.ReadField());
        if (type == "P" && version >= 2) o.ParsePackage(version);
        if (type == "D" && version >= 5) o.ParseDangerousGoods(version);
        if (type == "I" && version >= 2) o.ParseInvoiceLine(version);
        if (type == "Q" && version >= 2) o.ParseNotifications();
      }
      o.SkipLine();
    }
    finish();
    d4close(o.CountryTable);
    o.CountryTable = nullptr;
    o.CloseOrderFile();
    return orders;
  }

  // One order's shipment.
  std::unique_ptr<TNACBShipment> ReadOne(const std::vector<std::string> &lines, bool Merge = false,
                                         const std::function<void(TShipment &)> &Prepare = {}) {
    auto all = Read(lines, Merge, Prepare);
    if (all.size() != 1) {
      ADD_FAILURE() << all.size() << " orders read";
      return std::make_unique<TNACBShipment>();
    }
    return std::move(all.front());
  }

  std::string host_;
  std::unique_ptr<TOrder> order_;
  int32_t processed_ = 0, errors_ = 0, stop_ = 0;

 private:
  std::unique_ptr<ScopedDatabase> db_;
  std::unique_ptr<ScopedSettings> settings_;
};

// An H line of the given version: field 3 on, positions 3.. set by the map of
// position to value, every other field empty, up to the version's last field.
inline std::string HLine(int version, const std::vector<std::pair<int, std::string>> &fields) {
  const int last = version == 2 ? 92 : version == 3 ? 104 : version == 4 ? 145 : 165;
  std::vector<std::string> values(last + 1);
  values[1] = "H";
  values[2] = std::to_string(version);
  for (const auto &[position, value] : fields) {
    if (position >= static_cast<int>(values.size())) values.resize(position + 1);
    values[position] = value;
  }
  std::string line;
  for (size_t i = 1; i < values.size(); ++i) line += (i > 1 ? "," : "") + values[i];
  return line;
}

// A detail line: type, version, then the fields from position 3 on.
inline std::string DetailLine(const std::string &type, int version, const std::vector<std::string> &fields) {
  std::string line = type + "," + std::to_string(version);
  for (const std::string &f : fields) line += "," + f;
  return line;
}
