/*
 * Forwards each read of a record to the order. The file source ignores the name and takes the
 * line's next field, so its calls must follow the field order; the map source looks the name up,
 * so order is free.
 */
#include "orders/order_header_source.h"

#include "orders/order.h"

std::string TOrderFileSource::Text(std::string_view) { return Order_.ReadField(); }
int32_t TOrderFileSource::Int(std::string_view) { return Order_.ReadInt(); }
bool TOrderFileSource::Flag(std::string_view) { return Order_.ReadBool(); }
double TOrderFileSource::Number(std::string_view) { return Order_.ReadFloat(); }
TDateTime TOrderFileSource::Date(std::string_view) {
  // The field is still consumed, so that later reads stay aligned.
  Order_.ReadField();
  return 0;
}
void TOrderFileSource::Skip(int Count) { Order_.SkipFields(Count); }

std::string TMapRowSource::Text(std::string_view Name) { return Order_.MapText(Map_, Name); }
int32_t TMapRowSource::Int(std::string_view Name) { return Order_.MapInt(Map_, Name); }
bool TMapRowSource::Flag(std::string_view Name) { return Order_.MapBool(Map_, Name); }
double TMapRowSource::Number(std::string_view Name) { return Order_.MapFloat(Map_, Name); }
TDateTime TMapRowSource::Date(std::string_view Name) { return Order_.MapDate(Map_, Name); }
