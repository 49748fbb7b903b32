#include "rating/order_measures.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/utility.h"

double OrderMeasure(double Value, std::string_view OrderRef, std::string_view What) {
  if (Value >= 0 && Value <= kMaxOrderMeasure) return Value;
  const double clamped = Value > kMaxOrderMeasure ? kMaxOrderMeasure : 0.0;
  char shown[32];
  const auto end = std::to_chars(shown, shown + sizeof shown, Value).ptr;
  platform::LogWarning("order " + std::string(OrderRef) + ": " + std::string(What) + " " +
                       std::string(shown, end) + " is out of range and counted as " +
                       util::FormatFixed(clamped, 0));
  return clamped;
}

double OrderDimension(float Value, std::string_view OrderRef, std::string_view What) {
  // The shortest text that reads back as the same float is the value the
  // order meant; its double has no single-precision tail.
  double exact = Value;
  if (std::isfinite(Value)) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, Value).ptr;
    std::from_chars(text, end, exact);
  }
  return OrderMeasure(exact, OrderRef, What);
}
