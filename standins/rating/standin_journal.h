#pragma once
// The call journal of the rating stand-ins: one line per call, tab-separated:
// engine, routine, every argument, then "=" and the result with the values
// given back. Written to the file that ORDERS_RATING_JOURNAL names; without
// it nothing is written.
#include <initializer_list>
#include <string>

namespace standin {

std::string Num(double value);  // shortest text that reads back the same
std::string Text(const char *text);  // "(null)" for a null pointer

void Journal(const char *engine, const char *routine, std::initializer_list<std::string> fields);

}  // namespace standin
