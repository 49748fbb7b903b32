/*
 * Looks up numbered messages in a directory's LANGUAGE table and falls back to built-in texts.
 * GetMessageText seeks the key made by MessageKey and gives an empty string when nothing is found;
 * NumberedMessageText calls it, logs the gap and puts the default or the message number in its
 * place. No table stays open between calls, since each lookup opens and closes its own.
 */
#include "config/messages.h"

#include <cstdio>

#include "config/settings_globals.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/xbase/table_access.h"

std::string MessageKey(std::string_view language, int number) {
  std::string lang(language);
  // The padding keeps the number at a fixed offset: "F" and 42 give " F   42", "FR" and 42 give
  // "FR   42".
  std::string key = lang.size() < 2 ? std::string(2 - lang.size(), ' ') + lang : lang;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%5d", number);
  return key + digits;
}

bool LanguageTableExists(std::string_view directory) {
  return platform::FileExists(std::string(directory) + "\\LANGUAGE.DBF");
}

std::string GetMessageText(std::string_view language, int number, std::string_view directory,
                           std::string_view defaultText) {
  if (!defaultText.empty() && language == "US") return std::string(defaultText);
  // Tested before mOpen, so a directory without the table gives an empty text and no open is
  // tried.
  if (!LanguageTableExists(directory)) return "";
  DATA4 table = mOpen(CodeBaseHandle, std::string(directory) + "\\LANGUAGE", "MESSAGEID");
  std::string text;
  if (d4seek(table, MessageKey(language, number)) == r4success) text = fetch(table, "text");
  d4close(table);
  return text;
}

std::string NumberedMessageText(std::string_view language, int number, std::string_view directory,
                                std::string_view defaultText) {
  std::string text = GetMessageText(language, number, directory, defaultText);
  if (!text.empty()) return text;
  // The built-in English text before none at all.
  const std::string name = "Message " + std::to_string(number);
  // Used in the log line alone; the returned text is chosen separately at the end.
  const std::string shown = defaultText.empty() ? "\"" + name + "\"" : "its English text";
  const std::string dir(directory);
  // The log key names language and message when the table exists, but just the directory when it
  // does not, so one missing table is not reported again for every number.
  if (LanguageTableExists(dir))
    platform::LogOnce(platform::LogLevel::Warning, "message text " + std::string(language) + " " + name,
                      name + " has no text for the language \"" + std::string(language) + "\" in " +
                          platform::ResolveTablePath(dir + "\\LANGUAGE") + "; it is saved and shown as " + shown);
  else
    platform::LogOnce(platform::LogLevel::Warning, "message table " + dir,
                      platform::ResolveHostPath(dir) +
                          " holds no LANGUAGE table; numbered messages are saved and shown with their English "
                          "text, or as \"Message\" and their number");
  return defaultText.empty() ? name : std::string(defaultText);
}

std::string PickLanguageText(std::string_view language, std::string_view english, std::string_view french) {
  return std::string(language == "FR" ? french : english);
}
