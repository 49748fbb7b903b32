// A mailing-list run: its source (list file, customer table through a
// mapping file, or ODBC table through a mapping file) and the record loop.
#include "orders/maillist.h"

#include "config/service_catalogue.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/maillist_map.h"
#include "orders/order_complete_leg.h"
#include "orders/order_pass.h"
#include "platform/ini_file.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/ui_seam.h"
#include "platform/utility.h"
#include "platform/xbase/dbf_file.h"
#include "platform/xbase/table_access.h"

namespace {

constexpr const char *kInvalidMap = "Cannot load MAP file; invalid MAP file.";

void ShowError(std::string_view text) {
  platform::UI().MessageBox(text, "Error ...", platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}

std::string CustomerPath() { return (SystemSettings ? SystemSettings->CustomerDir : std::string()) + "\\CUSTOMER"; }

// "MLS", "SLS" or another ending of a list path.
std::string ListKind(const std::string &path) { return util::UpperAscii(util::CopyRight(path, 3)); }

// A map's column as the customer table stores it.
TColumnLookup ColumnsOf(DATA4 table) {
  // The lookup keeps the table handle, so it may be used only while that table is open. It answers
  // with the name as the table spells it, and false for an unknown column.
  return [table](std::string_view name, std::string &stored, char &type) {
    FIELD4 field = d4field(table, name);
    if (!field) return false;
    stored = field->name;
    type = field->type;
    return true;
  };
}

}  // namespace

// Each of the three pointers may be null; they are tested before use.
TMailList::TMailList(int32_t *Processed, int32_t *Errors, int32_t *StopRequested)
    : Processed(Processed), Errors(Errors), StopRequested(StopRequested) {}

// The relation is freed before the customer table it runs over is closed. After a completed run
// most of these are null already.
TMailList::~TMailList() {
  CloseListFile();
  if (Relation) relate4free(Relation, 0);
  if (CustomerTable) d4close(CustomerTable);
  CloseDefaultTable();
  ReleaseConnection();
}

void TMailList::ReleaseConnection() {
  // The connection owns the statement, so the pointer is dropped before it would dangle.
  Statement = nullptr;
  Connection.reset();  // frees its statements
}

void TMailList::OpenDefaultTable() {
  // Closing first keeps a second call from leaking the handle of the first; DefaultPath must be
  // set before this is called.
  CloseDefaultTable();
  DefaultTable = mOpen(CodeBaseHandle, DefaultPath, nullptr);
}

void TMailList::CloseDefaultTable() {
  if (DefaultTable) d4close(DefaultTable);
  DefaultTable = nullptr;
}

// Sorts out the kind of source, opens the tables it needs and leaves the records to
// ProcessRecords. The counters are zeroed first, so a source that is ignored or rejected still
// reports 0.
void TMailList::Run(bool IsListFile, const std::string &Source, const std::string &DefaultShipment) {
  if (Processed) *Processed = 0;
  if (Errors) *Errors = 0;
  DefaultPath = DefaultShipment;
  if (!IsListFile) {
    RunMapFile(Source);
    return;
  }
  ListPath = Source;
  const std::string kind = ListKind(Source);
  // The ending is compared in upper case, so "june.mls" counts as "MLS".
  if (kind != "MLS" && kind != "SLS") return;  // ignored without a word
  OpenDefaultTable();
  // An SLS line holds only a customer id, which is looked up through this tag. ProcessRecords
  // closes the table when its loop ends.
  if (kind == "SLS") CustomerTable = mOpen(CodeBaseHandle, CustomerPath(), "CUST_ID");
  ProcessRecords(1);
  CloseDefaultTable();
}

// Checks the map before any record is read. An invalid one ends with a message and without a
// shipment.
void TMailList::RunMapFile(const std::string &Source) {
  const platform::TIniFile file(Source);
  if (!IsMailListMap(file)) {
    ShowError("The MAP is not a Mailing List MAP file; cannot load MAP file.");
    return;
  }
  const TMailListMap map = ReadMailListMap(file);
  if (map.Kind == TMailListMap::Source::DBF) {
    // No tag is chosen, as the relation selects the records by its condition.
    CustomerTable = mOpen(CodeBaseHandle, CustomerPath(), nullptr);
    std::string condition;
    // The condition becomes a filter: only the table's own columns, a closed
    // set of relations and connectors, and quoted values get into it.
    bool valid = BuildDBaseCondition(map.QueryLines, ColumnsOf(CustomerTable), condition);
    if (valid && CustomerTable) {
      Relation = relate4init(CustomerTable);
      valid = relate4querySet(Relation, condition) == 0;
    }
    // The clean-up is done here because ProcessRecords, which otherwise frees both, is not
    // reached.
    if (!valid) {
      if (Relation) relate4free(Relation, 0);
      Relation = nullptr;
      d4close(CustomerTable);
      CustomerTable = nullptr;
      ShowError(kInvalidMap);
      return;
    }
    OpenDefaultTable();
    ProcessRecords(2);
    CloseDefaultTable();
    return;
  }
  if (map.Kind == TMailListMap::Source::ODBC) {
    SourceColumns = map.SourceColumns;
    std::string where;
    // The condition is built before connecting, so an invalid map never reaches the data source.
    if (!MailListWhereText(map, where)) {
      ShowError(kInvalidMap);
      return;
    }
    if (!OpenODBCSource(map, where)) return;
    OpenDefaultTable();
    ProcessRecords(3);
    CloseDefaultTable();
    return;
  }
  ShowError(kInvalidMap);
}

bool TMailList::OpenODBCSource(const TMailListMap &Map, const std::string &Where) {
  Connection = CreateODBC();
  if (!Connection) {
    ShowError("ODBC cannot be initialized on this system; processing is terminated.");
    return false;
  }
  // Tries ever shorter locations and stops at the first that connects. For catalogue "D:\data" and
  // table "clients" these are "D:\data\clients", "D:\data" and an empty one.
  const bool connected =
      Connection->Connect(Map.DataSource, Map.LogIn, Map.Password, Map.Catalog1 + "\\" + Map.Table1) ||
      Connection->Connect(Map.DataSource, Map.LogIn, Map.Password, Map.Catalog1) ||
      Connection->Connect(Map.DataSource, Map.LogIn, Map.Password, "");
  if (connected) Statement = Connection->NewStatement(true);
  // Statement stays null when no attempt connected, so one message covers both a failed connection
  // and a failed query.
  if (!Statement || !Statement->ExecFmt("SELECT * FROM %1t", {}, {Map.Catalog1 + ",," + Map.Table1}, Where)) {
    ShowError("Cannot connect to ODBC data source; processing is terminated.");
    ReleaseConnection();
    return false;
  }
  return true;
}

// Stands on the first record, handles records until the source ends or a stop is asked for, then
// releases the source. Modes 2 and 3 need their relation or statement prepared beforehand, while
// mode 1 opens its file here.
void TMailList::ProcessRecords(int Mode) {
  // Cleared so that a stop left from an earlier run does not end this one at once.
  if (StopRequested) *StopRequested = 0;
  bool isMLS = true;
  bool exhausted = false;
  switch (Mode) {
    case 1:
      isMLS = ListKind(ListPath) == "MLS";
      OpenListFile();
      break;
    case 2: exhausted = relate4top(Relation) != r4success; break;
    case 3: exhausted = !Statement || !Statement->Fetch(kFetchFirst); break;
    default: return;
  }
  CurrentShipment = std::make_unique<TNACBShipment>();
  // A list file reports its end through AtEndOfFile, the other two through exhausted. The stop
  // flag is tested between records, so a record once begun is finished.
  auto done = [&] { return (Mode == 1 ? AtEndOfFile : exhausted) || (StopRequested && *StopRequested != 0); };
  while (!done()) {
    HandleRecord(Mode, isMLS);
    // Lets pending window events through, which gives the user a chance to stop a long run.
    platform::UI().ProcessEvents();
    // HandleRecord may leave fields unread or return early, so the rest of the line is dropped
    // before the next is read.
    if (Mode == 1) SkipLine();
    else if (Mode == 2) exhausted = relate4skip(Relation, 1) != r4success;
    else exhausted = !Statement->Fetch(kFetchNext);
  }
  CurrentShipment.reset();
  switch (Mode) {
    case 1:
      CloseListFile();
      break;
    case 2:
      // Freed before the customer table under it is closed below.
      relate4free(Relation, 0);
      Relation = nullptr;
      break;
    default:
      ReleaseConnection();
      break;
  }
  // Open here for SLS lists and customer-table maps; other sources leave it null.
  if (CustomerTable) d4close(CustomerTable);
  CustomerTable = nullptr;
}

// Builds one shipment from the current record, completes it and saves it. Both scope objects end
// on every way out, early returns included, so no table stays held between records.
void TMailList::HandleRecord(int Mode, bool IsMLS) {
  TCatalogueScope catalogue;  // the record's questions to the service catalogue, answered once each
  TableHold tables;           // its tables opened once each; all closed again when the record is done
  if (Mode == 1) {
    const std::string first = ReadField();
    // Lines of an MLS file that do not begin with "M" are passed over without being counted.
    if (IsMLS && first != "M") return;
    if (!IsMLS && first.empty()) return;  // the read after a final line feed gives one
    ListId = first;
  }
  TShipment &s = *CurrentShipment;
  // One shipment object serves the whole run, so without the reset a value would carry over from
  // the previous record. The defaults go in next and the record last, so that its own values win.
  ResetNACBShipment(s);
  LoadDefaultShipment(s, DefaultTable, DefaultPath);
  ReadRecord(Mode, Mode == 1 ? IsMLS : true);
  // Read once for both steps of the record.
  const TCompletionSettings settings = CurrentCompletionSettings();
  std::string errorText;
  const bool failed = CompleteRecord(settings, errorText);
  // A failed record is passed on as well, because SaveRecord counts it and decides whether it is
  // stored.
  SaveRecord(settings, failed, errorText);
}
