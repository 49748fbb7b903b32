#pragma once
// Diagnostic records of a handle, and what they say about the connection.
#include <string>
#include <string_view>

#include "platform/odbc/odbc_api.h"

struct TDiagRecord {
  std::string State;    // five characters
  std::string Message;
  std::string Text() const { return Message + ". State:  " + State; }
};

// Reads record n (from 1) of a handle; false when it cannot be read.
bool ReadDiagRecord(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle, int n, TDiagRecord &rec);

// Whether a record reports that the connection to the server is gone.
bool ReportsLostConnection(std::string_view state, std::string_view message);

inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }
