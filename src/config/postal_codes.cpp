/*
 * Checks postal codes and derives places from them. CheckPostalCode tests CA, US and PR against
 * fixed masks and reads the rules of other countries from a table, counting characters with
 * CheckPostalComposition and comparing with the lengths from NextListInt. ProvinceFromPostal works
 * from the letters alone, while StateFromZip and SeekPostal look in tables. PostalKey gives the
 * form of a Canadian code that the Quebec list and the POSTAL seek both compare, so a change to it
 * affects both.
 */
#include "config/postal_codes.h"

#include <array>
#include <cctype>

#include "config/settings.h"
#include "platform/utility.h"

namespace {

// Opens a table of the settings object's rating directory; null without settings.
DATA4 OpenRatingTable(const char *name, const char *tag) {
  // Callers must test for null before they seek.
  if (!SystemSettings) return nullptr;
  return mOpen(CodeBaseHandle, SystemSettings->RatingDir + "\\" + name, tag);
}

}  // namespace

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool IsLetter(char ch) {
  // The cast matters: toupper is undefined for negative char values, which bytes above 127 can be.
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return up >= 'A' && up <= 'Z';
}

bool MatchesPostalMask(std::string_view value, std::string_view mask) {
  // The mask is trimmed but the value is not, so trailing blanks in the value count towards its
  // length.
  const std::string m = util::Trim(mask);
  if (m.empty()) return true;
  const bool wildcard = m.find('*') != std::string::npos;
  if (!wildcard && value.size() != m.size()) return false;
  for (size_t i = 0; i < m.size(); ++i) {
    // Tested before the length, so "*" also matches nothing at all: "A9*" accepts "K1" and "K1A
    // 0C9" but not "K".
    if (m[i] == '*') return true;
    if (i >= value.size()) return false;
    if (m[i] == 'A' && !IsLetter(value[i])) return false;
    if (m[i] == '9' && !IsDigit(value[i])) return false;
  }
  return true;
}

int NextListInt(std::string &list) {
  size_t comma = list.find(',');
  std::string head = comma == std::string::npos ? list : list.substr(0, comma);
  // What follows the comma stays for the next call: "5,9" returns 5 and leaves "9", then returns 9
  // and leaves an empty list.
  list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
  return util::atoi(head);
}

// Delimiters are allowed but not counted: "AB-12" with punctuation 2 and composition 1 gives a
// count of 4. A false result leaves count at the characters seen so far.
bool CheckPostalComposition(std::string_view postalCode, int punctuation, int composition, int &count) {
  std::string delimiters = punctuation == 1 ? " " : punctuation == 2 ? "-" : punctuation == 3 ? " -" : "";
  count = 0;
  for (char ch : postalCode) {
    bool counts = composition == 1 ? (IsLetter(ch) || IsDigit(ch)) : composition == 2 ? IsDigit(ch) : IsLetter(ch);
    if (counts)
      ++count;
    else if (delimiters.find(ch) == std::string::npos)
      return false;
  }
  return true;
}

bool CheckPostalCode(std::string_view country, std::string_view postalCode, bool &required) {
  // Stays true for CA, US and PR, which return before the table is read.
  required = true;
  if (country == "CA") return MatchesPostalMask(postalCode, "A9A 9A9") || MatchesPostalMask(postalCode, "A9A9A9");
  if (country == "US" || country == "PR")
    return MatchesPostalMask(postalCode, "99999") || MatchesPostalMask(postalCode, "99999-9999") ||
           MatchesPostalMask(postalCode, "999999999");

  DATA4 table = OpenRatingTable("country", "code");
  // A country without a record, or with a composition below 1, has no format rule and any code
  // passes.
  bool answer = true;
  if (table && d4seek(table, country) == r4success) {
    required = tfetch(table, "required");
    const int composition = ifetch(table, "pc_comp");
    if (composition >= 1) {
      const int punctuation = ifetch(table, "pc_punct");
      std::string lengths = fetch(table, "postal_len");
      int count = 0;
      // From here the code must earn its pass through both composition and length.
      answer = false;
      // Trailing blanks are cut first, as they would fail the check where blank is not an allowed
      // delimiter.
      if (CheckPostalComposition(util::RTrim(postalCode), punctuation, composition, count)) {
        while (!lengths.empty()) {
          int accepted = NextListInt(lengths);
          // A zero ends the list, so "5,0,9" accepts a count of 5 but not 9.
          if (accepted == 0) break;
          if (accepted == count) {
            answer = true;
            break;
          }
        }
      }
    }
  }
  d4close(table);
  return answer;
}

bool IsValidPostalCode(std::string_view country, std::string_view postalCode) {
  bool required = true;
  bool ok = CheckPostalCode(country, postalCode, required);
  // A code that fails its check still passes where the country's record says that none is
  // required.
  return ok || !required;
}

std::string PostalKey(std::string_view postalCode) {
  return util::CopyLeft(postalCode, 3) + util::CopyRight(postalCode, 3);
}

namespace {

// The codes of the federal district in Quebec that begin with K.
constexpr std::array<const char *, 19> kQuebecKCodes = {
    "K1A0C9", "K1A0G3", "K1A0G4", "K1A0H3", "K1A0H4", "K1A0J2", "K1A0J9", "K1A0M3", "K1A0M5", "K1A0M8",
    "K1A0N2", "K1A0N9", "K1A0S5", "K1A1C9", "K1A1G6", "K1A1K5", "K1A1K8", "K1A1L2", "K1A1L4",
};

}  // namespace

std::string ProvinceFromPostal(std::string_view postalCode) {
  if (postalCode.empty()) return {};
  // Upper case is expected: "k1a 0c9" gives an empty result, as do first letters not listed, such
  // as 'D'.
  switch (postalCode[0]) {
    case 'A': return "NF";
    case 'B': return "NS";
    case 'C': return "PE";
    case 'E': return "NB";
    case 'G':
    case 'H':
    case 'J': return "QC";
    case 'K': {
      // Compared on the postal key, so the code with and without its blank agree.
      const std::string key = PostalKey(postalCode);
      for (const char *code : kQuebecKCodes)
        if (key == code) return "QC";
      return "ON";
    }
    case 'L':
    case 'M':
    case 'N':
    case 'P': return "ON";
    case 'R': return "MB";
    case 'S': return "SK";
    case 'T': return "AB";
    case 'V': return "BC";
    case 'X': {
      // X0A, X0B and X0C are Nunavut; other X codes go to the Northwest Territories. The size test
      // guards the two index reads.
      const bool nunavut = postalCode.size() >= 3 && postalCode[1] == '0' &&
                           (postalCode[2] == 'A' || postalCode[2] == 'B' || postalCode[2] == 'C');
      return nunavut ? "NU" : "NT";
    }
    case 'Y': return "YT";
    default: return {};
  }
}

std::string StateFromZip(std::string_view zip) {
  DATA4 table = OpenRatingTable("USZIP", "ZIP_CODE");
  std::string state;
  // Five characters are sought, so "12345-6789" is found under "12345".
  if (table && d4seek(table, util::CopyLeft(zip, 5)) == r4success) state = fetch(table, "STATE_CODE");
  d4close(table);
  return state;
}

bool SeekPostal(DATA4 postalTable, std::string_view postalCode) {
  const std::string key = PostalKey(postalCode);
  // The tag holds the ends of ranges, so an exact hit is the last code of a range.
  const int rc = d4seek(postalTable, key);
  if (rc == r4success) return true;
  // Without an exact hit the seek stops at the next higher end. For a range K1A0A0 to K1A0B9, key
  // K1A0A5 lands on K1A0B9 and its start is not above the key, so it holds the code; a start above
  // the key means a gap between ranges.
  if (rc == r4after && fetch(postalTable, "POSTAL_COD") <= key && fetch(postalTable, "POSTAL_TO") > key) return true;
  // This seek moves the table again, so after false its position is not that of a matching range.
  return d4seek(postalTable, util::CopyLeft(postalCode, 3) + "***") == r4success;
}
