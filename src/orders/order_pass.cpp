// One pass of the order engine over the order file.
#include <charconv>
#include <memory>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "platform/host_path.h"
#include "shipments/shipment_loader.h"

namespace {

// A decimal integer, 0 for anything else (the record's version field).
int32_t VersionOf(const std::string &text) {
  int32_t value = 0;
  const char *begin = text.data();
  const char *end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end ? value : 0;
}

// The folder of a host path, with its separator.
std::string FolderOf(const std::string &path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void TOrder::ProcessOrders() {
  if (StopRequested) *StopRequested = 0;
  if (SourceIsODBC)
    ProcessODBCSource();
  else
    ProcessOrderFile();
}

void TOrder::OpenPassTables() {
  ClosePassTables();
  if (!SystemSettings) return;
  CountryTable = mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\COUNTRY", "CODE");
  BrokerTable = mOpen(CodeBaseHandle, SystemSettings->DataDir + "\\BROKER", "B_CODE");
}

void TOrder::ClosePassTables() {
  if (CountryTable) d4close(CountryTable);
  if (BrokerTable) d4close(BrokerTable);
  CountryTable = BrokerTable = nullptr;
}

void TOrder::StartNewOrder() {
  CurrentShipment = std::make_unique<TNACBShipment>();
  if (Mode != 2) return;
  DATA4 defaults = mOpen(CodeBaseHandle, DefaultPath, nullptr);
  d4top(defaults);
  int32_t id = lfetch(defaults, "SHIPMENTID");
  LoadTemplate(*CurrentShipment, FolderOf(DefaultPath), "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV", id);
  for (auto &package : CurrentShipment->Packages)
    if (package) package->SetDGCount(0);
  d4close(defaults);
}

void TOrder::CompleteOrder() {
  if (BeforeCompletion) BeforeCompletion(*this);
  CompleteShipment();
}

void TOrder::ProcessOrderFile() {
  AtEndOfFile = false;
  AtEndOfLine = false;
  if (!platform::FileExists(OrderFilePath)) return;
  if (!OpenOrderFile()) return;  // the writer or another pass holds it; next pass
  OpenPassTables();

  bool underWay = false;
  int64_t doneUpTo = 0;  // everything before this offset belongs to completed orders
  while (!AtEndOfFile && !Stopped()) {
    const int64_t recordStart = ReadOffset();
    const std::string type = ReadField();
    if (type == "H") {
      if (underWay) {
        CompleteOrder();
        doneUpTo = recordStart;
      }
      underWay = false;
      const int32_t version = VersionOf(ReadField());
      if (version >= 2) {
        const std::string reference0 = ReadField();
        underWay = true;
        StartNewOrder();
        ParseHeader(reference0, version, version == 2 ? true : Mode != 2);
      }
    } else if (underWay && (type == "P" || type == "D" || type == "I" || type == "Q")) {
      const int32_t version = VersionOf(ReadField());
      if (Mode != 2) {
        if (type == "P" && version >= 2) ParsePackage(version);
        else if (type == "D" && version >= 5) ParseDangerousGoods(version);
        else if (type == "I" && version >= 2) ParseInvoiceLine(version);
        else if (type == "Q" && version >= 2) ParseNotifications();
      }
    }
    SkipLine();
  }

  const bool stopped = Stopped();
  if (underWay && !stopped) {
    CompleteOrder();
    doneUpTo = ReadOffset();
  } else if (underWay) {
    FreeShipment();  // read after the stop: kept in the file for the next pass
  }
  ClosePassTables();
  if (stopped)
    KeepUnfinishedOrders(doneUpTo);
  else
    KeepUnfinishedOrders(-1);
  CloseOrderFile();
}
