// One pass of the order engine over the order file.
#include <charconv>
#include <memory>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "orders/order_pass.h"
#include "platform/host_path.h"
#include "shipments/shipment_loader.h"

namespace {

// The folder of a host path, with its separator.
std::string FolderOf(const std::string &path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int32_t OrderRecordVersion(std::string_view text) {
  int32_t value = 0;
  const char *begin = text.data();
  const char *end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && begin != end ? value : 0;
}

TOrderRecord ClassifyOrderRecord(std::string_view type, int32_t version, uint8_t mode, bool orderUnderWay) {
  if (type == "H") return version >= 2 ? TOrderRecord::NewOrder : TOrderRecord::EndOrder;
  if (!orderUnderWay || mode == 2) return TOrderRecord::Ignored;
  struct Detail {
    std::string_view type;
    int32_t minimum;
    TOrderRecord record;
  };
  static constexpr Detail kDetails[] = {{"P", 2, TOrderRecord::Package},
                                        {"D", 5, TOrderRecord::DangerousGoods},
                                        {"I", 2, TOrderRecord::InvoiceLine},
                                        {"Q", 2, TOrderRecord::Notifications}};
  for (const Detail &d : kDetails)
    if (type == d.type) return version >= d.minimum ? d.record : TOrderRecord::Ignored;
  return TOrderRecord::Ignored;
}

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
  LoadDefaultShipment(*CurrentShipment, defaults, DefaultPath);
  d4close(defaults);
}

void LoadDefaultShipment(TShipment &Shipment, DATA4 DefaultTable, const std::string &DefaultPath) {
  d4top(DefaultTable);
  int32_t id = lfetch(DefaultTable, "SHIPMENTID");
  LoadTemplate(Shipment, FolderOf(DefaultPath), "DEFSHIP", "DEFPACK", "DEFDNGR", "DEFINV", id);
  for (auto &package : Shipment.Packages)
    if (package) package->SetDGCount(0);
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
    const int32_t version = OrderRecordVersion(ReadField());
    switch (ClassifyOrderRecord(type, version, Mode, underWay)) {
      case TOrderRecord::NewOrder:
      case TOrderRecord::EndOrder:
        if (underWay) {
          CompleteOrder();
          doneUpTo = recordStart;
        }
        underWay = version >= 2;
        if (underWay) {
          const std::string reference0 = ReadField();
          StartNewOrder();
          ParseHeader(reference0, version, version == 2 || Mode != 2);
        }
        break;
      case TOrderRecord::Package: ParsePackage(version); break;
      case TOrderRecord::DangerousGoods: ParseDangerousGoods(version); break;
      case TOrderRecord::InvoiceLine: ParseInvoiceLine(version); break;
      case TOrderRecord::Notifications: ParseNotifications(); break;
      case TOrderRecord::Ignored: break;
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
