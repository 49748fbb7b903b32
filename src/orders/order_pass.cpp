// One pass of the order engine over the order file. Progress through the file
// is kept order by order beside it, so that a pass killed at any instant
// neither saves a completed order again nor loses one: the invariant and its
// window are set out in order_pass_progress.h.
#include <charconv>
#include <memory>

#include "config/service_catalogue.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "orders/order_pass.h"
#include "platform/crash_point.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/xbase/table_access.h"
#include "shipments/numbering.h"
#include "shipments/shipment_loader.h"

namespace {

// The folder of a host path, with its separator.
std::string FolderOf(const std::string &path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ParseVersion(std::string_view text, int32_t &value) {
  const char *begin = text.data();
  const char *end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && begin != end;
}

}  // namespace

bool IsOrderRecordVersion(std::string_view text) {
  int32_t value = 0;
  return ParseVersion(text, value);
}

int32_t OrderRecordVersion(std::string_view text) {
  int32_t value = 0;
  return ParseVersion(text, value) ? value : 0;
}

bool IsOrderRecordType(std::string_view type) {
  for (std::string_view known : {"H", "P", "D", "I", "Q"})
    if (type == known) return true;
  return type.empty();  // a blank line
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

DATA4 TOrder::Countries() {
  if (!CountryTable && SystemSettings)
    CountryTable = mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\COUNTRY", "CODE");
  return CountryTable;
}

void TOrder::ClosePassTables() {
  if (CountryTable) d4close(CountryTable);
  CountryTable = nullptr;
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

void TOrder::CompleteOrder(int64_t end, int64_t lines) {
  if (BeforeCompletion) BeforeCompletion(*this);
  TCatalogueScope catalogue;  // the order's questions to the service catalogue, answered once each
  TableHold tables;           // its tables opened once each; all closed again when the order is done
  keepOrder_ = false;
  orderEnd_ = end;
  orderLines_ = lines;
  // What an earlier try of this order drew and did (an order-file pass only).
  inHand_ = progress_.IsOpen() ? TDrawnNumbers{progress_.InHand(), progress_.SerialsInHand()} : TDrawnNumbers{};
  legsToSkip_ = progress_.IsOpen() ? progress_.LegsDone() : 0;
  OfferNumbers(inHand_);
  CompleteShipment();  // records the progress as each leg is done
  OfferNumbers({});
  ClosePassTables();
}

void TOrder::ProcessOrderFile() {
  AtEndOfFile = false;
  AtEndOfLine = false;
  if (!platform::FileExists(OrderFilePath)) return;
  if (!OpenOrderFile()) return;  // the writer or another pass holds it; next pass
  std::string error;
  if (!progress_.Open(OrderFile.Path(), OrderFile.Fd(), error)) {
    platform::LogError(error + "; the orders of " + OrderFile.Path() + " wait until it can be kept");
    CloseOrderFile();
    return;
  }
  // What a killed pass left: its order in hand is taken back, its completed
  // orders are not read again.
  int64_t doneUpTo = progress_.DoneUpTo();  // everything before it belongs to completed orders
  if (!RecoverOrderInHand() || !FinishInterruptedAfterSave() || !SeekOrderFile(doneUpTo, progress_.DoneLines())) {
    progress_.Close();
    CloseOrderFile();
    return;
  }
  keepOrder_ = passBroken_ = false;
  notTaken_ = 0;

  bool underWay = false;
  std::string reference;  // of the order under way
  auto complete = [&](int64_t end, int64_t lines) {
    CompleteOrder(end, lines);
    doneUpTo = progress_.DoneUpTo();  // what the record says is done
    underWay = false;
  };
  auto ended = [&] { return Stopped() || keepOrder_ || passBroken_; };
  while (!AtEndOfFile && !ended()) {
    const int64_t recordStart = ReadOffset();
    const int64_t linesBefore = linesEnded_;
    const std::string type = ReadField();
    const std::string versionText = ReadField();
    const int32_t version = OrderRecordVersion(versionText);
    switch (ClassifyOrderRecord(type, version, Mode, underWay)) {
      case TOrderRecord::NewOrder:
      case TOrderRecord::EndOrder:
        if (underWay) complete(recordStart, linesBefore);
        if (ended()) break;
        if (version >= 2) {
          reference = ReadField();
          underWay = true;
          StartNewOrder();
          ParseHeader(reference, version, version == 2 || Mode != 2);
        } else if (!IsOrderRecordVersion(versionText)) {
          ++notTaken_;
          ReportRecordNotTaken("a header whose version \"" + versionText + "\" is not a number", linesBefore + 1,
                               ReadField());
        }
        break;
      case TOrderRecord::Package: ParsePackage(version); break;
      case TOrderRecord::DangerousGoods: ParseDangerousGoods(version); break;
      case TOrderRecord::InvoiceLine: ParseInvoiceLine(version); break;
      case TOrderRecord::Notifications: ParseNotifications(); break;
      case TOrderRecord::Ignored:
        if (underWay && !IsOrderRecordType(type))
          ReportRecordNotTaken("a record of unknown type \"" + type + "\"", linesBefore + 1, reference);
        break;
    }
    SkipLine();
  }

  if (underWay && !ended()) complete(ReadOffset(), linesEnded_);
  if (underWay) FreeShipment();  // read after the stop: kept in the file for the next pass
  ClosePassTables();
  if (notTaken_ > 0)
    platform::LogWarning(std::to_string(notTaken_) + " orders of " + OrderFile.Path() +
                         " were not taken (see the lines above)");
  KeepUnfinishedOrders(ended() ? doneUpTo : -1);
  progress_.Close();
  CloseOrderFile();
}
