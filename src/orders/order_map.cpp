// The field maps' values: loaded from the current row, read by target name.
#include "orders/order.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/utility.h"

// Goes through all three maps, because an entry of any map can draw from any table. Entries of
// other tables keep what an earlier load gave them, so while detail rows are read the header row's
// values remain available.
void TOrder::LoadMapRow(int Table) {
  TODBCStatement *statement = Table == 1 ? Statement : detailStatement_;
  for (int m = 1; m <= 3; ++m) {
    for (TOrderMapEntry &entry : *FieldMap(m)) {
      if (entry.SourceTable != Table) continue;
      TMapValue value;
      // Without a statement the kind falls to the default case below, so the entry is emptied and
      // the statement is never dereferenced.
      const uint8_t kind = statement ? statement->ColumnKindByName(entry.SourceColumn) : uint8_t{kColOther};
      switch (kind) {
        case kColString:
          value.kind = TMapValue::Kind::Text;
          value.text = statement->FieldAsString(entry.SourceColumn);
          break;
        case kColInteger:
          value.kind = TMapValue::Kind::Integer;
          value.integer = static_cast<int32_t>(statement->FieldAsInteger(entry.SourceColumn));
          break;
        case kColFloat:
          value.kind = TMapValue::Kind::Float;
          value.number = statement->FieldAsFloat(entry.SourceColumn);
          break;
        case kColBoolean:
          value.kind = TMapValue::Kind::Boolean;
          value.boolean = statement->FieldAsBoolean(entry.SourceColumn);
          break;
        case kColDate:
        case kColTimestamp:
          value.kind = TMapValue::Kind::DateTime;
          // Shares the number field with floats; the kind keeps them apart, so MapFloat gives 0
          // for a date.
          value.number = statement->FieldAsDateTime(entry.SourceColumn);
          break;
        default:
          break;  // another type, a time, a memo or an absent column: nothing
      }
      // Assigned even when nothing was read, so that the previous row's value does not linger.
      entry.Value = std::move(value);
    }
  }
}

// Only the wanted name is upper-cased, so ToName must already be in upper case to match. The first
// of duplicate entries wins; null means an unknown map or name.
const TOrderMapEntry *TOrder::FindMapEntry(int Map, std::string_view Name) const {
  const TOrderFieldMap *map = FieldMap(Map);
  if (!map) return nullptr;
  const std::string name = util::UpperAscii(Name);
  for (const TOrderMapEntry &entry : *map)
    if (entry.ToName == name) return &entry;
  return nullptr;
}

std::string TOrder::MapText(int Map, std::string_view Name) const {
  const TOrderMapEntry *e = FindMapEntry(Map, Name);
  return e && e->Value.kind == TMapValue::Kind::Text ? e->Value.text : std::string();
}

// Takes integers as they are and rounds floats; other kinds are not converted, so the text "12"
// gives 0.
int32_t TOrder::MapInt(int Map, std::string_view Name) const {
  const TOrderMapEntry *e = FindMapEntry(Map, Name);
  if (!e) return 0;
  if (e->Value.kind == TMapValue::Kind::Integer) return e->Value.integer;
  if (e->Value.kind == TMapValue::Kind::Float) return util::MathamaticalRound(e->Value.number);
  return 0;
}

double TOrder::MapFloat(int Map, std::string_view Name) const {
  const TOrderMapEntry *e = FindMapEntry(Map, Name);
  if (!e) return 0;
  if (e->Value.kind == TMapValue::Kind::Integer) return e->Value.integer;
  if (e->Value.kind == TMapValue::Kind::Float) return e->Value.number;
  return 0;
}

// Accepts only a boolean column: an integer 1 reads as false.
bool TOrder::MapBool(int Map, std::string_view Name) const {
  const TOrderMapEntry *e = FindMapEntry(Map, Name);
  return e && e->Value.kind == TMapValue::Kind::Boolean && e->Value.boolean;
}

TDateTime TOrder::MapDate(int Map, std::string_view Name) const {
  const TOrderMapEntry *e = FindMapEntry(Map, Name);
  return e && e->Value.kind == TMapValue::Kind::DateTime ? e->Value.number : 0;
}
