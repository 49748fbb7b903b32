#pragma once
// Whether a number can be held by the column it goes to, as the table itself
// defines the column (type, width, decimals). A value that its column cannot
// hold (a courier code of 210 in N 2, a weight of 1e9, "inf", NaN) is a fault
// of the order it came with, not of the installation: retrying the save can
// never make it fit.
//
// While a TMisfitScope lives on this thread, the shipment records' writes
// (shipment_rows.h) do not fail on such a value: the column gets 0, what it
// can hold, and the value is listed in the scope, so that the save goes on
// and its caller decides what the shipment becomes. Without a scope the write
// fails as any refused write does.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xbase/table_access.h"

namespace shipments {

// One value a column could not hold.
struct TMisfit {
  std::string Field;  // as the table spells it
  double Value = 0;
  char Type = 'N';
  int Width = 0, Decimals = 0;
};

// The check the engine makes when it stores the number; a null field fits.
bool NumberFits(FIELD4 Field, double Value);
// The misfit of a number that Field cannot hold, else false.
bool FindMisfit(FIELD4 Field, double Value, TMisfit &Misfit);

// The value as a reader can take it: "210", "1e+09", "inf", "nan".
std::string ValueText(double Value);
// The column as the table defines it: "N 9.1".
std::string ColumnText(const TMisfit &Misfit);
// "DIM_WGT 48192771.08 does not fit its column (N 9.1)", in the installation's language.
std::string MisfitText(const TMisfit &Misfit);

class TMisfitScope {
 public:
  TMisfitScope();
  ~TMisfitScope();
  TMisfitScope(const TMisfitScope &) = delete;
  TMisfitScope &operator=(const TMisfitScope &) = delete;

  const std::vector<TMisfit> &Misfits() const { return misfits_; }
  bool Empty() const { return misfits_.empty(); }

  // The innermost scope of this thread; null when there is none.
  static TMisfitScope *Current();
  void Add(TMisfit Misfit) { misfits_.push_back(std::move(Misfit)); }

 private:
  std::vector<TMisfit> misfits_;
  TMisfitScope *outer_;
};

}  // namespace shipments
