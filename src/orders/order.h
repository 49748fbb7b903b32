#pragma once
// The order engine of one intermediate or advanced run: reads orders from the
// order file (ORDER.TXT of the import folder) or from the rows of an ODBC
// source described by a mapping file, and turns each into a shipment.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dates.h"
#include "platform/instance_guard.h"
#include "orders/order_complete_steps.h"
#include "orders/order_pass_progress.h"
#include "platform/xbase/table_access.h"
#include "shipments/numbering.h"
#include "shipments/shipment.h"

class TODBC;
class TODBCStatement;

// The value a field-map entry holds for the current row of its table.
struct TMapValue {
  enum class Kind : uint8_t { None, Text, Integer, Float, Boolean, DateTime };
  Kind kind = Kind::None;
  std::string text;
  int32_t integer = 0;
  double number = 0;  // Float and DateTime
  bool boolean = false;
};

// One entry of a header, package or invoice-line field map.
struct TOrderMapEntry {
  std::string ToName;        // target name, upper-cased
  int32_t SourceTable = 0;   // 1 to 3
  std::string SourceColumn;  // column of that table
  TMapValue Value;
};
using TOrderFieldMap = std::vector<TOrderMapEntry>;

class TOrder {
 public:
  // The order form's counters and stop flag, in this order (not owned).
  TOrder(int32_t *Processed, int32_t *Errors, int32_t *StopRequested);
  // Frees the connection (and its statements); not the current shipment.
  ~TOrder();
  TOrder(const TOrder &) = delete;
  TOrder &operator=(const TOrder &) = delete;

  // ---- set-up of a run ----------------------------------------------------------
  // Kind 2 intermediate or 3 advanced. Source is the order-file path when
  // IsText, else the mapping-file path. Shows its failure and answers False.
  bool Open(int Kind, const std::string &Source, bool IsText, const std::string &DefaultShipment);

  // One pass over the source.
  void ProcessOrders();

  // ---- order-file reader ------------------------------------------------------
  // Claims the file at OrderFilePath (exclusive, non-blocking) and clears the
  // reader state; false when it is missing or another process holds it.
  bool OpenOrderFile();
  void CloseOrderFile();
  // One character; empty at a line end, at the end of the file or after either.
  std::string ReadChar();
  // Next field, upper-cased and trimmed (UTF-8); empty once the line has ended.
  std::string ReadField();
  int32_t ReadInt();
  bool ReadBool();  // ReadInt() > 0
  double ReadFloat();
  void SkipFields(int Count);
  // Drops the rest of the line and clears AtEndOfLine.
  void SkipLine();
  // Bytes of the order file consumed so far (where the next record starts
  // after SkipLine).
  int64_t ReadOffset() const { return fileOffset_ - static_cast<int64_t>(bufferEnd_ - bufferPos_); }

  // ---- mapped rows ---------------------------------------------------------------
  // Copies the current row of Statement into every entry of the three maps
  // whose source table is Table.
  void LoadMapRow(int Table);
  // Value of the first entry of map 1..3 named Name (compared upper-cased);
  // the type's default when none matches or its value is of another type.
  std::string MapText(int Map, std::string_view Name) const;
  int32_t MapInt(int Map, std::string_view Name) const;
  double MapFloat(int Map, std::string_view Name) const;
  bool MapBool(int Map, std::string_view Name) const;
  TDateTime MapDate(int Map, std::string_view Name) const;

  // ---- one order (header, details) --------------------------------------------
  // Reference0: first reference; Version: the H record's version, 0 for a
  // mapped header; Overwrite: header values replace the shipment's values.
  void ParseHeader(const std::string &Reference0, int32_t Version, bool Overwrite);
  void ParsePackage(int32_t Version);         // 0 for a mapped package
  void ParseDangerousGoods(int32_t Version);  // onto the last package
  void ParseInvoiceLine(int32_t Version);     // 0 for a mapped line
  void ParseNotifications();

  // ---- completion -------------------------------------------------------------
  // Completes, saves, counts and frees CurrentShipment.
  void CompleteShipment();
  // True when the shipment must be saved as an error (ErrorText then holds
  // its message); a non-empty ErrorText on entry answers True at once.
  bool ValidateShipment(std::string &ErrorText);
  void PrintShipment();
  void UpdateInvoiceTotals();
  // Frees CurrentShipment when it is set.
  void FreeShipment();
  // With UseTotalWeights: makes the package list pkg_count long and spreads
  // the rounded-up total weight over it; with pkg_count 0 no split is made.
  void ApplyTotalWeights();

  // Starts CurrentShipment for a new order (from the default shipment in
  // intermediate processing).
  void StartNewOrder();

  // ---- the save of the order in hand ----------------------------------------------
  // Before a save writes any row: records the numbers the numbering handed
  // out for the leg and, once Numbered, the shipment's ids (and its new
  // consolidation master's) as in hand, durably during an order-file pass.
  bool RecordIdsInHand(const TShipment &Shipment, bool Numbered, std::string &Error);
  // A save failed for a reason of the installation: takes back every row the
  // order's saves wrote. During an order-file pass the order then stays in the
  // file for the next pass (the answer is true), and the pass ends after it;
  // the message is logged once, not at every pass that meets it again.
  bool KeepOrderForNextPass(const TShipment &Shipment, const std::string &Message);
  // Takes back the rows of the ids in hand (Rows of them); the ids stay in
  // hand and on offer to the numbering, to be drawn again by this order.
  bool TakeBackOrderRows(std::string &Error, int32_t &Rows);
  // A leg was saved (Printed: with auto-print) or dropped, and its order is
  // done when it is the last: the record of progress says so, then a printed
  // shipment goes through its print step and after-save updates. False when
  // the record could not be written (the pass then ends).
  bool FinishLeg(bool Printed, bool Last);
  // One print request of the print step of the shipment in hand; a request
  // made before an interrupted pass was killed is not made again.
  void PrintRequest(const TPrintRequest &Request);

  // Called by a pass with each order just before it is completed; lets tests
  // look at the order as it was read. Empty in the program.
  std::function<void(TOrder &)> BeforeCompletion;

  // ---- fields -----------------------------------------------------------------
  uint8_t Mode = 0;  // 2 intermediate, 3 advanced; 0 until Open
  bool AutoPrint = false;
  bool DiscardErrors = false;
  bool PrintToSuspend = false;
  bool UseTotalWeights = false;
  int32_t *Processed = nullptr;
  int32_t *Errors = nullptr;
  int32_t *StopRequested = nullptr;
  // COUNTRY of the rating directory (tag CODE) while an order is under way:
  // opened by its first lookup (Countries) and closed with the order, so that
  // nothing stays open between orders.
  DATA4 CountryTable = nullptr;
  DATA4 Countries();
  std::unique_ptr<TNACBShipment> CurrentShipment;
  bool SourceIsODBC = false;
  std::unique_ptr<TODBC> Connection;
  TODBCStatement *Statement = nullptr;  // owned by Connection
  std::string Catalog1, Catalog2, Catalog3;
  std::string Table1, Table2, Table3;
  std::string KeyField1, KeyField2, KeyField3;
  std::string ProcessedField;
  TOrderFieldMap Map1, Map2, Map3;
  uint8_t PackageSource = 0;  // 0 header row, 1 table 2, 2 table 3
  uint8_t InvoiceSource = 0;
  std::string WhereClause;
  std::string OrderFilePath;
  platform::ExclusiveFile OrderFile;
  bool AtEndOfLine = false;
  bool AtEndOfFile = false;
  std::string DefaultPackageReference1, DefaultPackageReference2, DefaultPackageReference3,
      DefaultPackageReference4;
  bool ReturnPair = false;
  std::string DefaultPath;
  std::string DGSignatory, DGPlaceDate, DGText3, DGText4;

  // The field map numbered 1..3; null for another number.
  TOrderFieldMap *FieldMap(int Map);
  const TOrderFieldMap *FieldMap(int Map) const;

 private:
  static std::string Language();  // [System Settings] "Language"
  // An exclamation box under "Error..." / "Erreur...".
  static void ShowError(std::string_view english, std::string_view french);
  const TOrderMapEntry *FindMapEntry(int Map, std::string_view Name) const;
  bool ReadByte(unsigned char &byte);
  bool Stopped() const { return StopRequested && *StopRequested != 0; }
  // Completes the order in hand, which ends at offset end after lines lines;
  // records the progress unless the order is kept for the next pass.
  void CompleteOrder(int64_t end, int64_t lines);
  bool RecoverOrderInHand();
  bool SeekOrderFile(int64_t offset, int64_t lines);
  void ReportRecordNotTaken(const std::string &what, int64_t line, const std::string &reference);
  void ClosePassTables();
  void ProcessOrderFile();
  void ProcessODBCSource();
  void ProcessODBCRow(const std::string &key, uint8_t keyKind);
  // Runs the query of table 2 or 3 for key and calls perRow on each row.
  void ForEachDetailRow(int tableNo, const std::string &key, uint8_t keyKind, const std::function<void()> &perRow);
  bool MarkedElsewhere(const std::string &key, uint8_t keyKind);
  void ShowSourceTableError(bool writing);
  void KeepUnfinishedOrders(int64_t doneUpTo);
  void ReleaseConnection();
  // The print step and the after-save updates of CurrentShipment, saved,
  // from where steps says they stand, each step recorded as it is done.
  bool FinishAfterSaveSteps(const TAfterSaveSteps &steps);
  // What an interrupted pass left of a saved shipment's steps; false when
  // the pass cannot go on.
  bool FinishInterruptedAfterSave();
  bool RecordAfterSave(const TAfterSaveSteps &steps);

  TODBCStatement *detailStatement_ = nullptr;  // tables 2 and 3; owned by Connection
  unsigned char buffer_[4096];
  size_t bufferPos_ = 0;
  size_t bufferEnd_ = 0;
  int64_t fileOffset_ = 0;  // bytes read from the file into the buffer so far
  int64_t linesEnded_ = 0;  // line ends read so far
  TOrderProgress progress_;  // open during an order-file pass
  TDrawnNumbers inHand_;  // of the leg in hand, whatever the source
  int64_t orderEnd_ = 0, orderLines_ = 0;  // where the order being completed ends
  int32_t legsToSkip_ = 0;  // legs of the order in hand that an earlier pass did
  TAfterSaveSteps afterSave_;  // of the shipment in its print step
  int32_t printsAsked_ = 0;  // print requests of that step so far
  bool keepOrder_ = false;  // the order in hand stays in the file; the pass ends
  bool passBroken_ = false;  // progress could not be recorded; the pass ends
  std::string lastKeptMessage_;
  int32_t notTaken_ = 0;  // orders of this pass the reader could not take
};
