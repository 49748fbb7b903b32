#pragma once
// What the cross-border rules know beyond the shared rule context: the
// description of the shipment's courier and the zone of its slot, both worked
// out once per validation.
#include <cstdint>
#include <string>

#include "rules/rule_table.h"

namespace cross_border {

struct Context : RuleContext {
  using RuleContext::RuleContext;
  std::string Courier;  // CourierDescription of CARRIER and the ship-to country
  int32_t Zone = -1;    // of the slot, from the parcel engine
};

// The rows of the cross-border tables are only ever walked with a Context.
inline const std::string &Courier(const RuleContext &c) { return static_cast<const Context &>(c).Courier; }
inline int32_t Zone(const RuleContext &c) { return static_cast<const Context &>(c).Zone; }

// The package count, then every package up to the first error that stops the
// walk (a declared value on another courier's package and the carton sum of
// LTL pallets do not stop it); envelopes are not walked.
void CheckPackages(RuleContext &c);

}  // namespace cross_border
