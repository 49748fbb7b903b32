#pragma once
// Taking back what a save of a shipment id left behind: every undeleted row of
// the id in SHIPMENT, PACKAGE, DANGER and INVOICE is marked deleted. Rows stay
// where they are and every tag keeps listing them (a deleted row keeps its
// keys), so the tables stay consistent with their indexes. A save that did
// not finish, or whose order is to be done again, leaves nothing that counts.
#include <cstdint>
#include <string>
#include <string_view>

// Dir ends with a backslash. False when a table would not open or a row
// could not be marked (Error says which); rows marked before stay marked.
bool TakeBackShipmentRows(std::string_view Dir, int32_t ShipmentId, int32_t &RowsTaken, std::string *Error);
