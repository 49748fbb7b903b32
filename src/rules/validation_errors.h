#pragma once
// The broken rules of a validation: two lists, messages and their error codes
// at the same index, both absent until the first error. Callers show the first
// message only; the codes travel with them for whoever needs them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ValidationErrors {
 public:
  // The one way a rule reports: creates the lists on first use, then appends
  // the message and the code as decimal text (-1 for a rule without a code).
  void AddError(std::string_view Message, int Code);
  // Messages alone, for the ship-to postal check of the mailing lists, whose
  // failures carry no code.
  void AddMessage(std::string_view Message);

  size_t Count() const { return Messages ? Messages->size() : 0; }
  bool Empty() const { return Count() == 0; }
  // "" when there is none.
  std::string First() const { return Empty() ? std::string() : Messages->front(); }

  std::optional<std::vector<std::string>> Messages;
  std::optional<std::vector<std::string>> Codes;
};
