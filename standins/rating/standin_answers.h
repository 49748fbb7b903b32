#pragma once
// Scripted charges of the rating stand-ins, to show what the program does
// with an engine that answers nonsense: ORDERS_RATING_ANSWERS lists one value
// per rating call (a parcel GetShipmentCharges, an LTL Rate), for example
// "nan,,-123.45,inf,5389763072"; a value replaces every charge that call
// gives back, an empty one leaves the call its own. Once the list is used up,
// and without the variable, every call answers from the rate tables.
namespace standin {

// The next scripted charge; false when the call answers for itself.
bool NextScriptedCharge(double &Value);

}  // namespace standin
