#pragma once
// The steps every counter draw shares: the record lock with a fresh read, and
// the messages of a draw that failed.
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

namespace shipments {

enum class CounterFailure { Open, MissingShipper, Lock, Write, ReadOnly };

// Text in the installation's language naming the counter's table.
std::string CounterFailureText(CounterFailure Failure, std::string_view Table);
// Stores the failure's text in Error when it is given, else logs it. A lock
// or a write refused by a table whose file at TablePath (a host path) is not
// writable is reported as read-only: only a lock is said to be locked.
void ReportCounterFailure(std::string *Error, CounterFailure Failure, std::string_view Table,
                          std::string_view TablePath = {});

// True when the table's file at TablePath (a host path) cannot be written by
// this program: its locks and writes then fail like ones another program holds.
bool TableIsReadOnly(std::string_view TablePath);

// Locks the current record and reads it again, so that the value read is the
// one another workstation may just have written. False when no record is
// current or the lock was not had within the engine's bounded wait.
bool LockCurrentRecord(DATA4 Table);

}  // namespace shipments
