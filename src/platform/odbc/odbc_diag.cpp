#include "platform/odbc/odbc_diag.h"

#include "platform/utility.h"

bool ReadDiagRecord(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle, int n, TDiagRecord &rec) {
  if (!handle) return false;
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  SQLCHAR message[512] = {0};
  SQLSMALLINT length = 0;
  SQLRETURN rc = api.SQLGetDiagRec(handleType, handle, static_cast<SQLSMALLINT>(n), state, &native, message,
                                   sizeof message, &length);
  if (!Succeeded(rc)) return false;
  rec.State = reinterpret_cast<const char *>(state);
  rec.Message = reinterpret_cast<const char *>(message);
  if (rec.State == "HY000") {
    // General errors carry their real text in the message field.
    SQLCHAR full[4096] = {0};
    SQLSMALLINT fullLength = 0;
    if (Succeeded(api.SQLGetDiagField(handleType, handle, static_cast<SQLSMALLINT>(n), SQL_DIAG_MESSAGE_TEXT, full,
                                      sizeof full, &fullLength)))
      rec.Message = reinterpret_cast<const char *>(full);
  }
  return true;
}

bool ReportsLostConnection(std::string_view state, std::string_view message) {
  // The connection-exception class, and the states in which a server that is
  // going down ends the session itself (a killed server's backends may say so
  // before the socket closes).
  static const char *const kStates[] = {"08001", "08002", "08003", "08004", "08005", "08006",
                                        "08007", "08S01", "57P01", "57P02"};
  for (const char *s : kStates)
    if (state == s) return true;
  return util::UpperAscii(message).find("UNABLE TO COMPLETE NETWORK REQUEST TO HOST") != std::string::npos;
}
