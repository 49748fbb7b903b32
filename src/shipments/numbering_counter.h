#pragma once
// The steps every counter draw shares: the record lock with a fresh read, and
// the messages of a draw that failed.
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

namespace shipments {

enum class CounterFailure { Open, MissingShipper, Lock, Write };

// Text in the installation's language naming the counter's table.
std::string CounterFailureText(CounterFailure Failure, std::string_view Table);
// Logs the failure and, when Error is given, stores its text there.
void ReportCounterFailure(std::string *Error, CounterFailure Failure, std::string_view Table);

// Locks the current record and reads it again, so that the value read is the
// one another workstation may just have written. False when no record is
// current or the lock was not had within the engine's bounded wait.
bool LockCurrentRecord(DATA4 Table);

}  // namespace shipments
