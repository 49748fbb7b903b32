#pragma once
// Weights, dimensions and declared values as order data gives them, made safe
// for the weight rules: a value that no parcel can have (NaN, negative,
// beyond kMaxOrderMeasure) is clamped and the clamp logged with the order's
// first reference, so that no rounding or conversion downstream sees it.
#include <string_view>

// Far above any real parcel or pallet, far below what any conversion to an
// integer or a single-precision field could not hold, even cubed.
constexpr double kMaxOrderMeasure = 1000000.0;

// NaN and negatives give 0, values above kMaxOrderMeasure give it. What names
// the value in the log line ("package 2 WGT").
double OrderMeasure(double Value, std::string_view OrderRef, std::string_view What);
// A single-precision dimension as the decimal the order wrote (32.1, not
// 32.099998), clamped as above.
double OrderDimension(float Value, std::string_view OrderRef, std::string_view What);
