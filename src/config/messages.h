#pragma once
// Numbered messages from the host's LANGUAGE table, and English/French pairs.
#include <string>
#include <string_view>

// The LANGUAGE key of a numbered message: the language right-aligned in two
// characters, then the number right-aligned in five; longer parts are not cut.
std::string MessageKey(std::string_view language, int number);

// The text of message `number` in `language` from directory\LANGUAGE. With the
// language exactly "US" a non-empty default is the answer and no table is read.
// A missing table or record gives "".
std::string GetMessageText(std::string_view language, int number, std::string_view directory,
                           std::string_view defaultText);

// As GetMessageText, for a text that is saved or shown as a reason, which is
// never empty: without a text in the table the default serves in any language,
// and a message with no text anywhere is "Message <number>". The gap is logged
// once a run.
std::string NumberedMessageText(std::string_view language, int number, std::string_view directory,
                                std::string_view defaultText);

// The French text when the language is exactly "FR", else the English one.
std::string PickLanguageText(std::string_view language, std::string_view english, std::string_view french);

// True when directory holds LANGUAGE.DBF.
bool LanguageTableExists(std::string_view directory);
