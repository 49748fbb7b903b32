#pragma once
// The PRO number (TRUCK_NO) of a cross-border shipment (CARRIER other than
// 0): proposed before validation, checked as the last cross-border rule, and
// committed to TRUCK just before a valid shipment is saved and printed.
// Shipments of one shipper, broker and currency share a PRO number.
//
// Only the commit writes: it draws new PRO and LTL numbers from the
// bill-of-lading counter (under the counter's lock, by NextBOLNumber) before it
// writes TRUCK, then writes the TRUCK row whole under the row's lock, so a
// failure never leaves a row half written and never issues one draw twice. A
// row is opened only for a number no row has: draws are unique but for a
// reseeded counter, whose numbers that TRUCK has already are passed over.
#include <string>

class TShipment;
class ValidationErrors;

// TRUCK_NO := the PRO number of the last TRUCK row of the shipper, broker and
// currency, else the number a new PRO would get (the counter is not advanced;
// "" when it cannot be read; ProposedNewPro tells the two apart). Nothing for
// CARRIER 0.
void ProposePRONumber(TShipment &Shipment);

// Adds the PRO-number errors (English texts, code 0); true when it added one.
// The PRO is checked against the first TRUCK row of its number when the order
// named it or its lane's row gave it; a new PRO's number that another lane
// took meanwhile is proposed again instead. A freight account, broker or PRO
// number longer than the column that keeps it is refused, naming the column.
bool CheckPRONumber(TShipment &Shipment, ValidationErrors &Errors);

// Records the shipment's PRO number in TRUCK: joins the first row of its
// number when the shipment may travel under it, else opens a row under a new
// bill-of-lading number that no row has yet (a reseeded counter may give
// numbers used before); a freight shipment (CARRIER 2) also gets its LTL_NO.
// A return service commits nothing and leaves TRUCK_NO and LTL_NO empty.
// False when a table does not open, a lock is not had within its bounded
// wait, a number does not fit its column, or a write fails: Error (when
// given) then says why, and the shipment holds neither a PRO nor an LTL
// number.
bool CommitPRONumber(TShipment &Shipment, bool FirstSoldTo, std::string *Error = nullptr);
