#pragma once
// String, number and directory routines the whole system uses.
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

std::string SafeDir(std::string_view dir);           // without trailing separator(s); a bare root stays
std::string GetFileVersion(std::string_view path);   // "a.b.c.d" from a PE version resource, else ""
std::string CopyLeft(std::string_view s, int count);  // count <= 0 gives ""; beyond the length the whole text
std::string CopyRight(std::string_view s, int count);
std::string RTrim(std::string_view s);
std::string LTrim(std::string_view s);
std::string Trim(std::string_view s);
std::string DeSpace(std::string_view s);  // every blank removed
std::string NumOnly(std::string_view s);  // digits only
std::string lPad(std::string_view s, int width, char pad);  // a longer text stays uncut
std::string IntToStrPadL(int64_t value, int width);        // padded with '0'
int32_t atoi(std::string_view s);  // C-like prefix parse; "" and other text give 0
double atod(std::string_view s);   // '.' as the point whatever the locale
int32_t RoundUp(double x);            // ceiling, after removing floating-point noise
int32_t MathamaticalRound(double x);  // floor(x + 0.5), after removing noise
std::string Base26(std::string_view text);

// Removes the floating-point noise of a computed amount (12.6 * 5 = 63.000000000000007).
double RemoveNoise(double x);
// Money from a percentage: rounded up to the cent.
double RoundUpToCent(double amount);
// Rounded up to a multiple of step (0.5 kg, 1 lb).
double RoundUpToStep(double x, double step);

// Number text with '.' as the decimal point, whatever the locale.
std::string FormatFixed(double value, int decimals);

bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
std::string UpperAscii(std::string_view s);

}  // namespace util
