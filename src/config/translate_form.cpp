/*
 * Looks up translated form texts by a fixed-width key. The constructor opens the LANGUAGE table if
 * it exists, the lookups seek in it, and the destructor closes it. Each lookup moves the table's
 * position but starts with its own seek, so their order does not matter.
 */
#include "config/translate_form.h"

#include "config/messages.h"
#include "config/settings_globals.h"
#include "platform/utility.h"

namespace {

std::string PadRight(std::string_view text, size_t width) {
  std::string s(text);
  // Only pads: a text already at or over the width comes back whole and would shift the parts
  // after it.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

std::string FormKey(std::string_view language, std::string_view form, std::string_view component,
                    std::string_view property) {
  // The parts add up to 73 characters when none is too long; a form "Main" is followed by 16
  // blanks. The language is padded as given, without a trim.
  return PadRight(language, 2) + PadRight(util::Trim(form), 20) + PadRight(util::Trim(component), 43) +
         PadRight(util::Trim(property), 8);
}

TFormTranslation::TFormTranslation(std::string_view language, std::string_view formName,
                                   std::string_view directory)
    : language_(language), form_(formName) {
  // If the table does not exist, table_ stays null, which the lookups and the destructor test for.
  if (LanguageTableExists(directory))
    table_ = mOpen(CodeBaseHandle, std::string(directory) + "\\LANGUAGE", "FORM");
}

TFormTranslation::~TFormTranslation() {
  if (table_) d4close(table_);
}

std::string TFormTranslation::TranslateProperty(std::string_view component, std::string_view property,
                                                std::string_view currentText) {
  if (table_ && d4seek(table_, FormKey(language_, form_, component, property)) == r4success)
    return fetch(table_, "text");
  return std::string(currentText);
}

std::optional<std::vector<std::string>> TFormTranslation::TranslateList(std::string_view component,
                                                                        std::string_view property) {
  if (!table_) return std::nullopt;
  std::string key = FormKey(language_, form_, component, property);
  if (d4seek(table_, key) != r4success) return std::nullopt;
  std::vector<std::string> lines;
  // The seek already stands on the first match, so a returned list has at least one line.
  do {
    lines.push_back(fetch(table_, "text"));
  } while (d4seekNext(table_, key) == r4success);
  return lines;
}
