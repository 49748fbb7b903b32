#pragma once
// The PRO number (TRUCK_NO) of a cross-border shipment (CARRIER other than
// 0): proposed before validation, checked as the last cross-border rule, and
// committed to TRUCK just before a valid shipment is saved and printed.
// Shipments of one shipper, broker and currency share a PRO number.
//
// Only the commit writes: it draws new PRO and LTL numbers from the
// bill-of-lading counter (under the counter's lock, by NextBOLNumber) before it
// touches TRUCK, then writes the TRUCK row whole under the row's lock, so a
// failure never leaves a row half written and never issues one draw twice.
#include <string>

class TShipment;
class ValidationErrors;

// TRUCK_NO := the PRO number of the last TRUCK row of the shipper, broker and
// currency, else the number a new PRO would get (the counter is not advanced;
// "" when it cannot be read). Nothing for CARRIER 0.
void ProposePRONumber(TShipment &Shipment);

// Adds the PRO-number errors (English texts, code 0); true when it added one.
bool CheckPRONumber(const TShipment &Shipment, ValidationErrors &Errors);

// Records the shipment's PRO number in TRUCK: joins the row of its number, or
// opens a row under a new bill-of-lading number; a freight shipment (CARRIER 2)
// also gets its LTL_NO. A return service commits nothing and leaves TRUCK_NO
// and LTL_NO empty. False when a table does not open, a lock is not had within
// its bounded wait, or a write fails: Error (when given) then says why, and the
// shipment holds neither a PRO nor an LTL number.
bool CommitPRONumber(TShipment &Shipment, bool FirstSoldTo, std::string *Error = nullptr);
