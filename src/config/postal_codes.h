#pragma once
// Postal-code rules: format checks by country, the province of a Canadian
// postal code, the state of a ZIP code, and positioning POSTAL on the range of a
// code. Tables come from the rating directory of the settings object.
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

bool IsDigit(char ch);
bool IsLetter(char ch);
// "A" a letter, "9" a digit, "*" ends with a match, any other character accepts
// anything; without "*" the lengths must agree. An empty mask matches anything.
bool MatchesPostalMask(std::string_view value, std::string_view mask);
// Removes and returns the first entry of a comma-separated list; "" gives 0.
int NextListInt(std::string &list);
// Punctuation 1 blank, 2 dash, 3 either, else none; Composition 1 letters and
// digits, 2 digits, else letters. Count: the characters counted.
bool CheckPostalComposition(std::string_view postalCode, int punctuation, int composition, int &count);
bool CheckPostalCode(std::string_view country, std::string_view postalCode, bool &required);
bool IsValidPostalCode(std::string_view country, std::string_view postalCode);
// Two-letter province or territory, or "".
std::string ProvinceFromPostal(std::string_view postalCode);
// Two-letter state from USZIP, or "".
std::string StateFromZip(std::string_view zip);
// The six-character key of a Canadian code: its first three and last three
// characters, so "K1A 0C9" and "K1A0C9" give one key.
std::string PostalKey(std::string_view postalCode);
// postalTable: POSTAL open on tag POSTAL_TO. True when positioned on the range
// that holds the code (or on its forward sortation area's "***" record).
bool SeekPostal(DATA4 postalTable, std::string_view postalCode);
