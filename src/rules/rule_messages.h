#pragma once
// Where a rule's message comes from: a numbered LANGUAGE message (with its
// English default where it has one), a fixed English text, or an English and
// French pair. Placeholders are filled only by the checked formatter, so a
// table text with a stray placeholder prints as it stands.
#include <span>
#include <string>

#include "config/messages_format.h"

struct RuleSettings;

struct MessageSource {
  enum class Kind { Numbered, Fixed, Pair };
  Kind From = Kind::Fixed;
  int Number = 0;
  const char *English = "";  // the default of a numbered message; "" for none
  const char *French = "";
};

constexpr MessageSource Numbered(int Number, const char *Default = "") {
  return {MessageSource::Kind::Numbered, Number, Default, ""};
}
constexpr MessageSource Fixed(const char *Text) { return {MessageSource::Kind::Fixed, 0, Text, ""}; }
constexpr MessageSource Pair(const char *English, const char *French) {
  return {MessageSource::Kind::Pair, 0, English, French};
}

// The text in the installation's language, with Args put in when given.
std::string MessageText(const MessageSource &Source, const RuleSettings &Settings,
                        std::span<const MessageArg> Args = {});
