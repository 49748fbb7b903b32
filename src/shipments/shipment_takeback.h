#pragma once
// Taking back what a save of a shipment id left behind: every undeleted row of
// the id in SHIPMENT, PACKAGE, DANGER and INVOICE is marked deleted. Rows stay
// where they are and every tag keeps listing them (a deleted row keeps its
// keys), so the tables stay consistent with their indexes. A save that did
// not finish, or whose order is to be done again, leaves nothing that counts.
// Window: a kill between a row's write and its keys' leaves a row no seek
// finds; after a kill the rows beyond the marks taken before the save are
// listed again first, so that the take-back finds every one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Dir ends with a backslash. False when a table would not open or a row
// could not be marked (Error says which); rows marked before stay marked.
bool TakeBackShipmentRows(std::string_view Dir, int32_t ShipmentId, int32_t &RowsTaken, std::string *Error);

// The record counts of the tables a save writes (SHIPMENT, PACKAGE, DANGER,
// INVOICE), taken before the save: its rows lie beyond them.
std::vector<int64_t> SavedTableMarks(std::string_view Dir);

// After a kill: every record beyond the marks that is a blank one or carries
// one of the ids is listed again by every tag of its table (a kill may have
// fallen between its write and its keys'), so that a seek finds it. Records
// of other ids (other workstations' saves) are left alone.
bool RelistRowsBeyond(std::string_view Dir, const std::vector<int64_t> &Marks, const std::vector<int32_t> &Ids,
                      std::string *Error);
