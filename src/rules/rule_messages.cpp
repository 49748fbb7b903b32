/*
 * Picks a rule message's wording by the kind of its source, then fills in the arguments.
 */
#include "rules/rule_messages.h"

#include "config/messages.h"
#include "rules/rule_settings.h"

std::string MessageText(const MessageSource &Source, const RuleSettings &Settings, std::span<const MessageArg> Args) {
  std::string text;
  switch (Source.From) {
    case MessageSource::Kind::Numbered:
      text = NumberedMessageText(Settings.Language, Source.Number, Settings.SystemDir, Source.English);
      break;
    case MessageSource::Kind::Fixed:
      text = Source.English;
      break;
    case MessageSource::Kind::Pair:
      text = PickLanguageText(Settings.Language, Source.English, Source.French);
      break;
  }
  // Without arguments the formatter is passed by, so the text goes out exactly as it was picked.
  return Args.empty() ? text : FormatMessageText(text, Args);
}
