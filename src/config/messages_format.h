#pragma once
// Message texts from the LANGUAGE table are data: their placeholders are filled
// here with typed values, never by handing the text to printf.
//
// Understood placeholders: %s (text), %d (integer), %f (number, six decimals
// unless a precision is given, as in %.0f or %.2f), %m (money: "$1,234.50"),
// each with an optional '-' and width, and %% for a percent sign. A placeholder
// whose value is missing or of another kind, and anything else after a '%',
// is printed as it stands.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

using MessageArg = std::variant<std::string, int64_t, double>;

// Helpers so that call sites read naturally: {MsgText(name), MsgInt(n)}.
inline MessageArg MsgText(std::string_view s) { return MessageArg(std::string(s)); }
inline MessageArg MsgInt(int64_t v) { return MessageArg(v); }
inline MessageArg MsgNumber(double v) { return MessageArg(v); }

std::string FormatMessageText(std::string_view text, std::span<const MessageArg> args);
inline std::string FormatMessageText(std::string_view text, std::initializer_list<MessageArg> args) {
  return FormatMessageText(text, std::span<const MessageArg>(args.begin(), args.size()));
}
