#pragma once
// A connection to a customer's database through the ODBC driver manager.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/odbc_api.h"
#include "platform/odbc/odbc_connstr.h"

class TODBCStatement;
class TODBCLifeline;

class TODBC {
public:
  TODBC(const OdbcApi &api, SQLHENV env);
  virtual ~TODBC();
  TODBC(const TODBC &) = delete;
  TODBC &operator=(const TODBC &) = delete;

  SQLHENV EnvHandle = nullptr;
  SQLHDBC DbcHandle = nullptr;
  std::string CatalogSeparator;
  bool CatalogAtStart = false;
  bool NeedsBinding = false;
  bool ShowErrors = false;
  // Statements made by NewStatement (owned); a freed one leaves a null slot.
  std::vector<TODBCStatement *> Statements;
  bool Connected = false;
  bool ConnectionLost = false;
  // The data source's description, or the completed connection string with
  // its passwords masked.
  std::string ConnectionString;
  uint8_t DatabaseKind = kDbNone;
  // SQL_GETDATA_EXTENSIONS of the driver.
  SQLUINTEGER GetDataExtensions = 0;

  // Tries the data source by name, then a connection string (a file data
  // source when dsn names a file). True at once when already connected.
  bool Connect(const std::string &dsn, const std::string &uid, const std::string &pwd, const std::string &database,
               bool autoCommitOff = false, const std::string &driver = "", const std::string &extra = "");
  // Frees every statement; commits and closes the connection.
  void Disconnect();
  bool EndTran(bool commit);
  // A statement owned by this connection, or null when the driver gives none.
  TODBCStatement *NewStatement(bool readOnly);
  // Frees a statement of this connection (its handle after any running worker).
  void FreeStatement(TODBCStatement *statement);

  // Names or descriptions of the data sources into target; with dsn, the
  // description of that data source replaces its text (and the walk stops).
  void ListDataSources(bool names, std::vector<std::string> *target, std::string *dsn);
  void DetectKind(std::string_view text);
  static std::string ReadFileDSN(const std::string &path);

  // Logs (masked) every diagnostic record of a failed call, shows them when
  // ShowErrors is set, and notes a lost connection.
  void CheckResult(SQLRETURN rc);
  bool DiagText(int n, std::string &text);
  void CheckConnectionLost(std::string_view state, std::string_view message);

  const OdbcApi &Api() const { return *api_; }
  const std::shared_ptr<TODBCLifeline> &Lifeline() const { return life_; }

private:
  friend class TODBCStatement;
  void ForgetStatement(TODBCStatement *statement);
  void ReadCapabilities();
  void SetConnectAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length);

  const OdbcApi *api_;
  std::shared_ptr<TODBCLifeline> life_;
};

// Loads the driver manager and makes a connection object over a fresh ODBC 3
// environment; null when ODBC cannot be had on this system.
std::unique_ptr<TODBC> CreateODBC();

// Shows or logs the diagnostic records of a handle after a failed call:
// prefix + text of each, passwords masked; notes a lost connection on owner.
void ReportDiagnostics(TODBC &owner, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view prefix);
