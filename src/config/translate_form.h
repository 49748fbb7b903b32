#pragma once
// The lookup side of form translation over the host's LANGUAGE table (tag
// FORM). The widget side lives in config/qt.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/table_access.h"

// Language, form, component and property, trimmed and left-aligned in 2, 20,
// 43 and 8 characters; longer names are not cut.
std::string FormKey(std::string_view language, std::string_view form, std::string_view component,
                    std::string_view property);

// Keeps directory\LANGUAGE open on tag FORM for the translation of one form.
// Without LANGUAGE.DBF it is closed and every lookup leaves the text alone.
class TFormTranslation {
 public:
  TFormTranslation(std::string_view language, std::string_view formName, std::string_view directory);
  ~TFormTranslation();
  TFormTranslation(const TFormTranslation &) = delete;
  TFormTranslation &operator=(const TFormTranslation &) = delete;

  bool IsOpen() const { return table_ != nullptr; }

  // The translated text on an exact key match, else currentText.
  std::string TranslateProperty(std::string_view component, std::string_view property,
                                std::string_view currentText);
  // Every record of the key in tag order; nullopt when there is none, so the
  // caller leaves the list as it is.
  std::optional<std::vector<std::string>> TranslateList(std::string_view component, std::string_view property);

 private:
  std::string language_;
  std::string form_;
  DATA4 table_ = nullptr;
};
