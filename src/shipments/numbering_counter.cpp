/*
 * Supplies what the counter draws have in common: locking the counter's record and explaining a
 * failed draw. A draw locks the current record, changes the value and unlocks it itself; when a
 * step fails it calls ReportCounterFailure, which picks the cause, builds the text and hands it
 * over or logs it.
 */
#include "shipments/numbering_counter.h"

#include <unistd.h>

#include <cerrno>

#include "config/messages.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "shipments/shipment_persistence_settings.h"

namespace shipments {

std::string CounterFailureText(CounterFailure Failure, std::string_view Table) {
  const std::string language = CurrentPersistSettings().Language;
  const std::string table(Table);
  switch (Failure) {
    case CounterFailure::Open:
      return PickLanguageText(language, "The table " + table + " could not be opened; no number was drawn.",
                              "La table " + table + " n'a pas pu être ouverte; aucun numéro n'a été attribué.");
    case CounterFailure::MissingShipper:
      return PickLanguageText(language, "The main shipper record is missing in " + table + "; no number was drawn.",
                              "L'expéditeur principal manque dans " + table + "; aucun numéro n'a été attribué.");
    case CounterFailure::Lock:
      return PickLanguageText(language,
                              "The counter in " + table + " is locked by another user; no number was drawn.",
                              "Le compteur de " + table +
                                  " est verrouillé par un autre utilisateur; aucun numéro n'a été attribué.");
    case CounterFailure::ReadOnly:
      return PickLanguageText(language, "The table " + table + " is read-only; no number was drawn.",
                              "La table " + table + " est en lecture seule; aucun numéro n'a été attribué.");
    // Write leaves the switch for the final return, which therefore also covers a value outside
    // the enumerators.
    case CounterFailure::Write:
      break;
  }
  return PickLanguageText(language, "The counter in " + table + " could not be written; no number was drawn.",
                          "Le compteur de " + table + " n'a pas pu être écrit; aucun numéro n'a été attribué.");
}

// The engine opens a table it may not write read-only.
bool TableIsReadOnly(std::string_view TablePath) {
  // Without a path nothing can be tested, so a lock or write failure reported that way keeps its
  // own text.
  if (TablePath.empty()) return false;
  const std::string path = platform::ResolveTablePath(TablePath);
  // Only a refused permission or a read-only file system counts; a missing file also fails the
  // access test but gives false here.
  return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

void ReportCounterFailure(std::string *Error, CounterFailure Failure, std::string_view Table,
                          std::string_view TablePath) {
  // The cause has to be corrected before the text is built from it.
  if ((Failure == CounterFailure::Lock || Failure == CounterFailure::Write) && TableIsReadOnly(TablePath))
    Failure = CounterFailure::ReadOnly;
  std::string text = CounterFailureText(Failure, Table);
  // A caller given the text says it where it belongs (once, with its order).
  if (Error) *Error = std::move(text);
  else platform::LogWarning("numbering: " + text);
}

bool LockCurrentRecord(DATA4 Table) {
  // The number is kept because going to the same record again is what fetches its present contents
  // once the lock is held.
  const long recno = d4recNo(Table);
  if (recno <= 0 || d4lock(Table, recno) != 0) return false;
  // A failed reread gives the lock back, so false means the caller has nothing to unlock. After
  // true the caller holds the lock and must release it.
  if (d4go(Table, recno) != 0) {
    d4unlock(Table);
    return false;
  }
  return true;
}

}  // namespace shipments
