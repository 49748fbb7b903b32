#pragma once
// The field machinery of the order records: where a record's values come
// from (an order-file line read field by field, or a mapped row read by
// target name), how each value is stored (the merge rule of a header merged
// into a default shipment), and a walker over layout tables, one row per
// position or target. Conditional parts of a layout are Block rows that read
// their fields themselves.
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dates.h"

// One record's values, in order (order file) or by target name (mapped row).
class TRecordSource {
 public:
  virtual ~TRecordSource() = default;
  virtual std::string Text(std::string_view Name) = 0;
  virtual int32_t Int(std::string_view Name) = 0;
  virtual bool Flag(std::string_view Name) = 0;
  virtual double Number(std::string_view Name) = 0;
  virtual TDateTime Date(std::string_view Name) = 0;
  // Drops Count fields of an order-file line; nothing for a mapped row.
  virtual void Skip(int Count) = 0;
};

enum class ReadAs : uint8_t {
  Text,
  Integer,
  Flag,      // integer above 0 (order file) or a Boolean column (mapped row)
  Number,
  TextFlag,  // a flag kept as text: merged as "0"/"1" text, so "0" clears it
  Date,
  Block,     // the row's sink reads its own fields
};

struct TFieldValue {
  std::string Text;
  int32_t Int = 0;
  bool Flag = false;
  double Number = 0;  // also a date
};

struct TStoreRule {
  ReadAs Read = ReadAs::Text;
  bool Merge = false;  // keep the current value when the record gives none
};

// The merge rule: text non-empty wins, numbers non-zero win, a flag can only
// be set; without Merge the record's value replaces the field as it is.
void Store(std::string &Field, const TFieldValue &Value, const TStoreRule &Rule);
void Store(bool &Field, const TFieldValue &Value, const TStoreRule &Rule);
template <std::integral I>
  requires(!std::same_as<I, bool>)
void Store(I &Field, const TFieldValue &Value, const TStoreRule &Rule) {
  if (!Rule.Merge || Value.Int != 0) Field = static_cast<I>(Value.Int);
}
template <std::floating_point F>
void Store(F &Field, const TFieldValue &Value, const TStoreRule &Rule) {
  if (!Rule.Merge || Value.Number != 0) Field = static_cast<F>(Value.Number);
}

TFieldValue ReadValue(TRecordSource &Source, ReadAs Read, std::string_view Name);

// What every layout's context carries.
struct TRecordContext {
  TRecordSource &Src;
  int Version = 0;         // 0: a mapped row
  bool Overwrite = false;  // rows marked merged are merged only when this is off
  bool EndOfRecord = false;
};

template <class Ctx>
struct TFieldRow {
  int Position;      // first position in the order-file record; 0 none
  int Version;       // from this record version on
  const char *Name;  // target of a mapped row; null when no mapped row has it
  ReadAs Read;
  bool Merged;
  void (*Sink)(Ctx &, const TFieldValue &, const TStoreRule &);
  bool (*When)(const Ctx &) = nullptr;     // false: read and dropped
  bool (*Present)(const Ctx &) = nullptr;  // false: the record has no such field
};

// Order-file records read the rows up to their version, in order; mapped rows
// read every row that has a target name.
template <class Ctx>
void ReadFields(Ctx &C, std::span<const TFieldRow<Ctx>> Rows) {
  const bool mapped = C.Version == 0;
  for (const TFieldRow<Ctx> &row : Rows) {
    if (C.EndOfRecord) return;
    if (mapped ? row.Name == nullptr : (row.Position == 0 || row.Version > C.Version)) {
      if (!mapped && row.Position != 0) return;
      continue;
    }
    if (row.Present && !row.Present(C)) continue;
    const TStoreRule rule{row.Read, row.Merged && !C.Overwrite};
    if (row.Read == ReadAs::Block) {
      if (!row.When || row.When(C)) row.Sink(C, TFieldValue{}, rule);
      continue;
    }
    const TFieldValue value = ReadValue(C.Src, row.Read, row.Name ? row.Name : "");
    if (row.When && !row.When(C)) continue;
    row.Sink(C, value, rule);
  }
}

// Text cut to its first Count characters (UTF-8 aware).
std::string FirstChars(std::string_view Text, size_t Count);
// Text cut to its last Count characters (UTF-8 aware).
std::string LastChars(std::string_view Text, size_t Count);
