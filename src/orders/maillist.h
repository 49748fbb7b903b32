#pragma once
// The mailing-list engine of one basic run: every record of an MLS file, an
// SLS file of customer ids, or a mapping file over the customer table or an
// ODBC table becomes one shipment, built on the default shipment.
//
// What a run opens it closes before Run returns: the default-shipment table,
// the customer table and its relation, the list file and the connection.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dates.h"
#include "platform/xbase/table_access.h"
#include "shipments/shipment.h"

class TODBC;
class TODBCStatement;
struct TCompletionSettings;
namespace shipments {
struct TMisfit;
}
struct TMailListMap;

class TMailList {
 public:
  // The order form's counters and stop flag, in this order (not owned).
  TMailList(int32_t *Processed, int32_t *Errors, int32_t *StopRequested);
  ~TMailList();
  TMailList(const TMailList &) = delete;
  TMailList &operator=(const TMailList &) = delete;

  // One whole run. Source: the MLS or SLS path when IsListFile, else the
  // mapping-file path. Set-up failures of a mapping file are shown once.
  void Run(bool IsListFile, const std::string &Source, const std::string &DefaultShipment);
  // The record loop over the opened source: 1 list file, 2 the relation over
  // the customer table, 3 the ODBC statement.
  void ProcessRecords(int Mode);
  // Prints the shipment just saved with auto-print.
  void PrintShipment();

  // ---- list-file reader ------------------------------------------------------
  // Opens ListPath for reading and clears the reader state; false when it cannot.
  bool OpenListFile();
  void CloseListFile();
  // One character; empty at a line end, at the end of the file or after either.
  std::string ReadChar();
  // Next field, upper-cased and trimmed (UTF-8); empty once the line has ended.
  std::string ReadField();
  void SkipFields(int Count);
  // Drops the rest of the line and clears AtEndOfLine.
  void SkipLine();

  // ---- one record --------------------------------------------------------------
  // Fills CurrentShipment from the rest of the list line (mode 1), the current
  // customer record (mode 2) or the current ODBC row (mode 3). An SLS line
  // (mode 1, not IsMLS) seeks ListId in CustomerTable and reads that record.
  void ReadRecord(int Mode, bool IsMLS);

  // ---- fields ------------------------------------------------------------------
  bool AutoPrint = false;
  bool DiscardErrors = false;
  bool PrintToSuspend = false;
  int32_t *Processed = nullptr;
  int32_t *Errors = nullptr;
  int32_t *StopRequested = nullptr;
  DATA4 CustomerTable = nullptr;
  RELATE4 Relation = nullptr;
  DATA4 DefaultTable = nullptr;
  std::unique_ptr<TNACBShipment> CurrentShipment;
  bool AtEndOfLine = false;
  bool AtEndOfFile = false;
  std::FILE *ListFile = nullptr;
  std::string ListPath;
  std::string DefaultPath;
  std::unique_ptr<TODBC> Connection;
  TODBCStatement *Statement = nullptr;  // owned by Connection
  std::array<std::string, 46> SourceColumns;
  // The customer id of the current SLS line.
  std::string ListId;

 private:
  // One record of the loop: build, complete, save, count.
  void HandleRecord(int Mode, bool IsMLS);
  // The completion after ReadRecord; answers whether the record failed
  // and its first message.
  bool CompleteRecord(const TCompletionSettings &Settings, std::string &ErrorText);
  void SaveRecord(const TCompletionSettings &Settings, bool Failed, const std::string &ErrorText);
  // A value of the record that its column could not hold: the shipment just
  // saved becomes an error shipment naming it, over the same rows.
  void SaveAgainAsError(const TCompletionSettings &Settings, const shipments::TMisfit &Misfit);
  // A refusal of the installation (a number not drawn, a save not taken):
  // the rows written are taken back, the user is told, and the run stops at
  // this record, so that none after it is lost the same way.
  void StopAtRefusal(const std::string &What, const std::string &Error);
  // The return-service date: asked again only for a new group of kinds.
  TDateTime ReturnServiceDate(const TShipment &Ship);
  // Map-file runs.
  void RunMapFile(const std::string &Source);
  bool OpenODBCSource(const TMailListMap &Map, const std::string &Where);
  void ReleaseConnection();
  void OpenDefaultTable();
  void CloseDefaultTable();

  int askedGroup_ = 0;  // 0 not asked yet, 1 label kinds, 2 pickup kinds
  TDateTime askedDate_ = 0;
};
