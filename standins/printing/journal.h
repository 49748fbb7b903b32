#pragma once
// What every printing stand-in shares: the print journal (one line per call,
// tab-separated: library, ordinal, routine, every argument), the scripted
// answers of the C.O.D.-tag routine, and the look at the saved shipment that
// the label routines journal.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace standin {

// One argument as the journal writes it: the database handle as "db" (or
// "null"), texts with tab, CR and LF written as \t, \r, \n (a backslash of
// a host path stays as it is: the journal is for reading), numbers in decimal.
class Value {
 public:
  Value(void *handle) : text_(handle ? "db" : "null") {}
  Value(const char *text);
  Value(uint8_t number) : text_(std::to_string(number)) {}
  Value(int32_t number) : text_(std::to_string(number)) {}
  const std::string &Text() const { return text_; }

 private:
  std::string text_;
};

// Appends the line of one call with a single write, so that lines of
// concurrent writers never mix. The journal is ORDERS_PRINT_JOURNAL, or
// print-journal.txt in the folder the stand-in was loaded from.
void Journal(int ordinal, const char *routine, std::initializer_list<Value> arguments,
             const std::vector<std::string> &extra = {});

// The next answer of ORDERS_COD_ANSWERS ("1,1,0": printed, printed, not
// printed); 1 when the variable is not set, 0 once its answers are used up.
uint8_t NextCODAnswer();

// The saved shipment as the label routines see it: "err_stat=<status>" and
// "track_no=<number>" from the shipment table (opened by path, only read),
// or "not saved" when the id is not in it.
std::vector<std::string> SavedShipment(const char *shipments, int32_t shipmentId);

}  // namespace standin
