/*
 * Creates each list on first use; indexes of messages and codes match only while AddMessage is not
 * mixed in.
 */
#include "rules/validation_errors.h"

void ValidationErrors::AddError(std::string_view Message, int Code) {
  if (!Messages) Messages.emplace();
  if (!Codes) Codes.emplace();
  Messages->emplace_back(Message);
  Codes->push_back(std::to_string(Code));
}

void ValidationErrors::AddMessage(std::string_view Message) {
  if (!Messages) Messages.emplace();
  Messages->emplace_back(Message);
}
