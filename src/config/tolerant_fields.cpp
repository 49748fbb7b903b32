/*
 * Reads and writes single fields that a table may not have. Each routine passes a small function
 * to WithoutFieldReport, which tests for the field with d4field and only then touches it. The
 * report setting they switch belongs to the shared database handle, so it affects other users of
 * that handle until restored.
 */
#include "config/tolerant_fields.h"

#include "config/settings_globals.h"

namespace {

// Runs op with the engine's field-name report off; the previous setting is
// restored whatever op finds.
template <class Op>
auto WithoutFieldReport(Op op) {
  // Without a database handle there is no setting to switch, and op simply runs.
  CODE4 db = CodeBaseHandle;
  int previous = db ? code4errFieldName(db, 0) : 0;
  // The result is held so that the setting can be restored before returning; op must therefore
  // return a value, not void.
  auto result = op();
  if (db) code4errFieldName(db, previous);
  return result;
}

}  // namespace

bool HasField(DATA4 table, std::string_view field) {
  return WithoutFieldReport([&] { return d4field(table, field) != nullptr; });
}

std::string SafeFetch(DATA4 table, std::string_view field, std::string_view def) {
  // Copying def gives both branches one type and makes the result independent of the caller's
  // buffer.
  return WithoutFieldReport([&] { return d4field(table, field) ? fetch(table, field) : std::string(def); });
}

double SafeDFetch(DATA4 table, std::string_view field, double def) {
  return WithoutFieldReport([&] { return d4field(table, field) ? dfetch(table, field) : def; });
}

int32_t SafeIFetch(DATA4 table, std::string_view field, int32_t def) {
  return WithoutFieldReport([&] { return d4field(table, field) ? ifetch(table, field) : def; });
}

bool SafeTFetch(DATA4 table, std::string_view field, bool def) {
  return WithoutFieldReport([&] { return d4field(table, field) ? tfetch(table, field) : def; });
}

bool SafeReplace(DATA4 table, std::string_view field, std::string_view value) {
  // A missing field ends the test at once with true, so replace is not called.
  return WithoutFieldReport([&] { return !d4field(table, field) || replace(table, field, value); });
}

bool SafeDReplace(DATA4 table, std::string_view field, double value) {
  return WithoutFieldReport([&] { return !d4field(table, field) || dreplace(table, field, value); });
}

bool SafeIReplace(DATA4 table, std::string_view field, int32_t value) {
  return WithoutFieldReport([&] { return !d4field(table, field) || ireplace(table, field, value); });
}

bool SafeTReplace(DATA4 table, std::string_view field, bool value) {
  return WithoutFieldReport([&] { return !d4field(table, field) || treplace(table, field, value); });
}
