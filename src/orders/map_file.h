#pragma once
// The [Field Map] section of an order mapping file.
#include "orders/order.h"

namespace platform {
class TIniFile;
}

// Read in place of a missing key, so that the end of a list is seen.
inline constexpr const char *kMapKeySentinel = "~!@#$%^&*()_+|";

// Entries "Map<m> To [k]" / "Map<m> From [k]" for k = 0, 1, ... up to the
// first missing To key. The From value carries the table number (1 to 3) in
// its second character and the column from its seventh on; an entry with
// another table number or no column is dropped.
TOrderFieldMap ReadOrderFieldMap(const platform::TIniFile &Map, int MapNo);
