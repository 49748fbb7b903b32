#pragma once
// Single-field access to the current record of an open host table for fields an
// installation's table may lack: a missing field yields the caller's default or
// skips the write, without a report. The engine's field-name report on the
// database handle (CodeBaseHandle) is switched off around the test and restored.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

std::string SafeFetch(DATA4 table, std::string_view field, std::string_view def);
double SafeDFetch(DATA4 table, std::string_view field, double def);
int32_t SafeIFetch(DATA4 table, std::string_view field, int32_t def);
bool SafeTFetch(DATA4 table, std::string_view field, bool def);

// Write the field when the table has it. True when the field is missing (nothing
// to do) or was written; false when the engine refused the write.
bool SafeReplace(DATA4 table, std::string_view field, std::string_view value);
bool SafeDReplace(DATA4 table, std::string_view field, double value);
bool SafeIReplace(DATA4 table, std::string_view field, int32_t value);
bool SafeTReplace(DATA4 table, std::string_view field, bool value);

// Whether the table has the field, asked without a field-name report.
bool HasField(DATA4 table, std::string_view field);
