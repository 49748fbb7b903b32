/*
 * Tests whether a number fits its column and words the message when it does not. Misfits are
 * collected in the innermost scope of the thread, reached through a thread-local pointer.
 */
#include "shipments/field_fit.h"

#include <charconv>
#include <cmath>

#include "config/messages.h"
#include "platform/xbase/dbf_file.h"
#include "platform/xbase/field_value.h"
#include "shipments/shipment_persistence_settings.h"

namespace shipments {

namespace {

thread_local TMisfitScope *gCurrent = nullptr;

}  // namespace

std::string ColumnText(const TMisfit &m) {
  std::string text(1, m.Type);
  text += " " + std::to_string(m.Width);
  if (m.Decimals > 0) text += "." + std::to_string(m.Decimals);
  return text;
}

// The scratch record ends where the field ends, at offset plus length, so the trial store has room
// and the real row stays untouched.
bool NumberFits(FIELD4 Field, double Value) {
  if (!Field) return true;
  // The engine's own store, on a scratch record: one rule of what fits.
  std::string record(Field->offset + Field->length, ' ');
  std::string err;
  return xbase::StoreNumber(*Field, record, Value, err);
}

bool FindMisfit(FIELD4 Field, double Value, TMisfit &Misfit) {
  if (NumberFits(Field, Value)) return false;
  Misfit = {Field->name, Value, Field->type, Field->length, Field->decimals};
  return true;
}

std::string ValueText(double Value) {
  char text[64];
  // Whole numbers below 1e15 are printed in fixed form, because the shortest form would turn
  // 100000 into "1e+05".
  const bool whole = std::isfinite(Value) && std::fabs(Value) < 1e15 && Value == std::trunc(Value);
  const auto r = whole ? std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, 0)
                       : std::to_chars(text, text + sizeof text, Value);
  return std::string(text, r.ptr);
}

std::string MisfitText(const TMisfit &Misfit) {
  const std::string value = ValueText(Misfit.Value), column = ColumnText(Misfit);
  return PickLanguageText(CurrentPersistSettings().Language,
                          Misfit.Field + " " + value + " does not fit its column (" + column + ")",
                          Misfit.Field + " " + value + " ne tient pas dans sa colonne (" + column + ")");
}

// Each scope remembers the one it covers and restores it at its end, so scopes must end in reverse
// order of their start.
TMisfitScope::TMisfitScope() : outer_(gCurrent) { gCurrent = this; }
TMisfitScope::~TMisfitScope() { gCurrent = outer_; }
TMisfitScope *TMisfitScope::Current() { return gCurrent; }

}  // namespace shipments
