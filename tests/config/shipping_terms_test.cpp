// Bill options, freight-term texts, return-service kinds and the term tables.
#include "config/shipping_terms.h"

#include <set>

#include <gtest/gtest.h>

// Several codes are aliases that share one text and one prefix, so PRE and P/P read alike. The
// prefix depends on the term and not on the code passed in: COL for FR with the flag set gives
// "F/C - Port dû". FOB has no prefix, and CBS has the same text in both languages.
TEST(ShippingTerms, FreightTermTextEveryRow) {
  struct {
    const char *code;
    const char *english;
    const char *french;
    const char *prefix;  // what the prefix flag puts in front
  } rows[] = {
      {"PRE", "PREPAID", "Port payé", "P/P - "},
      {"P/P", "PREPAID", "Port payé", "P/P - "},
      {"COL", "FREIGHT COLLECT", "Port dû", "F/C - "},
      {"F/C", "FREIGHT COLLECT", "Port dû", "F/C - "},
      {"TPB", "BILL THIRD PARTY", "Tierce personne", "T/P - "},
      {"SDT", "FREE DOMICILE", "Franco domicile", "F/D - "},
      {"F/D", "FREE DOMICILE", "Franco domicile", "F/D - "},
      {"DDP", "DELIVERY DUTY PAID", "Livré droits payés", "SDV - "},
      {"SDV", "DELIVERY DUTY PAID", "Livré droits payés", "SDV - "},
      {"FOB", "FOB", "Franco à bord (FAB)", ""},
      {"C/F", "COST & FREIGHT", "Coût et fret", "C/F - "},
      {"CBS", "CONSIGNEE BILLING", "CONSIGNEE BILLING", "CBS - "},
      {"C&F", "", "", ""},  // the display table knows C/F only
      {"pre", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.code);
    // An empty English text marks a code the table does not know. Such a code must give an empty
    // result even with the prefix flag, never a prefix alone.
    const bool known = *r.english != 0;
    EXPECT_EQ(FreightTermText(r.code, "US", false), r.english);
    EXPECT_EQ(FreightTermText(r.code, "FR", false), r.french);
    EXPECT_EQ(FreightTermText(r.code, "fr", false), r.english);  // only "FR" is French
    EXPECT_EQ(FreightTermText(r.code, "US", true), known ? std::string(r.prefix) + r.english : "");
    EXPECT_EQ(FreightTermText(r.code, "FR", true), known ? std::string(r.prefix) + r.french : "");
  }
}

// Aliases are reduced to one code, and freight and duties are set through the reference arguments.
// For PRE, COL and TPB the duties code is 2 only when the country is not CA and the flag is 0; CA
// or any nonzero flag gives 0. TPB also becomes PRE in that first case, yet keeps freight 3. C&F
// and FOB set both codes to 0, while C/F counts as unknown here.
TEST(ShippingTerms, NormalizeBillOptionEveryRow) {
  struct {
    const char *option;
    const char *country;
    uint8_t crossBorder;
    const char *normalized;
    int freight;
    int duties;
  } rows[] = {
      {"P/P", "US", 0, "PRE", 1, 2}, {"PRE", "CA", 0, "PRE", 1, 0}, {"P/P", "US", 1, "PRE", 1, 0},
      {"F/C", "US", 0, "COL", 2, 2}, {"F/C", "CA", 0, "COL", 2, 0}, {"COL", "GB", 0, "COL", 2, 2},
      {"COL", "GB", 2, "COL", 2, 0}, {"CBS", "US", 0, "CBS", 2, 0}, {"CBS", "CA", 0, "CBS", 2, 0},
      {"F/D", "US", 0, "SDT", 1, 1}, {"SDT", "CA", 1, "SDT", 1, 1}, {"SDV", "US", 0, "DDP", 1, 2},
      {"DDP", "CA", 0, "DDP", 1, 2}, {"TPB", "GB", 0, "PRE", 3, 2}, {"TPB", "CA", 0, "TPB", 3, 0},
      {"TPB", "US", 1, "TPB", 3, 0}, {"C&F", "US", 0, "C&F", 0, 0}, {"FOB", "CA", 0, "FOB", 0, 0},
      {"C/F", "US", 0, "", 7, 8},    {"", "US", 0, "", 7, 8},      {"pre", "CA", 0, "", 7, 8},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << r.option << " to " << r.country << " flag " << int(r.crossBorder));
    // No known option produces 7 or 8, so seeing them afterwards proves that neither argument was
    // written. They are set again for each row because the call overwrites them.
    int32_t freight = 7, duties = 8;  // the caller's codes, kept for an unknown option
    EXPECT_EQ(NormalizeBillOption(r.crossBorder, r.country, r.option, freight, duties), r.normalized);
    EXPECT_EQ(freight, r.freight);
    EXPECT_EQ(duties, r.duties);
  }
}

TEST(ShippingTerms, ReturnServiceKinds) {
  // The index is the service code, so code 2 gives kind 3 and code 6 gives kind 2. Codes without a
  // kind, including those outside the range, give 0.
  const int expected[] = {0, 0, 3, 4, 1, 5, 2, 0};  // codes 0..7
  for (int code = 0; code < 8; ++code) EXPECT_EQ(ReturnServiceKind(code), expected[code]) << code;
  EXPECT_EQ(ReturnServiceKind(-1), 0);
}

// The French text needs exactly "FR"; lower case or any other country gets the first text.
TEST(ShippingTerms, PickTermText) {
  EXPECT_EQ(PickTermText("FR", "yes", "oui"), "oui");
  EXPECT_EQ(PickTermText("fr", "yes", "oui"), "yes");
  EXPECT_EQ(PickTermText("US", "yes", "oui"), "yes");
}

// Row 0 is the "none" choice with an empty code, so an empty string passes as a valid code.
// Matching is exact in case and length: "fca", "FC" and "FCA " with a trailing blank all fail.
TEST(ShippingTerms, IncotermsAndMailListNames) {
  EXPECT_STREQ(IncotermsTable[0].Code, "");
  EXPECT_STREQ(IncotermsTable[0].English, "<< NONE >>");
  EXPECT_STREQ(IncotermsTable[14].Code, "FCA");
  for (const char *code : {"FCA", "", "CIF", "DDU", "EXW"}) EXPECT_TRUE(IsIncotermCode(code)) << code;
  for (const char *code : {"DAT", "fca", "FC", "FCA "}) EXPECT_FALSE(IsIncotermCode(code)) << code;

  // Spot checks at both ends and in between catch a name that was added, dropped or moved, since
  // any of these shifts the positions after it.
  EXPECT_STREQ(MailListFieldNames.front(), "APP_KEY");
  EXPECT_STREQ(MailListFieldNames[11], "POST_CODE");
  EXPECT_STREQ(MailListFieldNames[29], "CTRY_NAME");
  EXPECT_STREQ(MailListFieldNames.back(), "REFERENCE2");
  // The set drops repeats, so 46 is the number of different names.
  std::set<std::string> names(MailListFieldNames.begin(), MailListFieldNames.end());
  EXPECT_EQ(names.size(), 46u);
}
