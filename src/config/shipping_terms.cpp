/*
 * Turns shipping codes into payer numbers, normalised codes and English or French texts, using
 * fixed tables and no changing state. FreightTermText searches its own term table, and
 * NormalizeBillOption carries its own code lists, so a change to one does not reach the other. All
 * code comparisons are exact, including upper and lower case.
 */
#include "config/shipping_terms.h"

#include <initializer_list>

int32_t ReturnServiceKind(int32_t code) {
  switch (code) {
    case 2: return 3;
    case 3: return 4;
    case 4: return 1;
    case 5: return 5;
    case 6: return 2;
    default: return 0;
  }
}

std::string PickTermText(std::string_view language, std::string_view english, std::string_view french) {
  return std::string(language == "FR" ? french : english);
}

namespace {

// The codes of one row are synonyms that share its texts and prefix.
struct FreightTerm {
  std::initializer_list<const char *> Codes;
  const char *English;
  const char *French;
  const char *Prefix;  // null: none; "" : the code followed by " - "
};

// The first match ends the search, so a code should stand in one row only.
const FreightTerm kFreightTerms[] = {
    {{"PRE", "P/P"}, "PREPAID", "Port payé", "P/P - "},
    {{"COL", "F/C"}, "FREIGHT COLLECT", "Port dû", "F/C - "},
    {{"TPB"}, "BILL THIRD PARTY", "Tierce personne", "T/P - "},
    {{"SDT", "F/D"}, "FREE DOMICILE", "Franco domicile", "F/D - "},
    {{"DDP", "SDV"}, "DELIVERY DUTY PAID", "Livré droits payés", "SDV - "},
    {{"FOB"}, "FOB", "Franco à bord (FAB)", nullptr},
    {{"C/F"}, "COST & FREIGHT", "Coût et fret", ""},
    {{"CBS"}, "CONSIGNEE BILLING", "CONSIGNEE BILLING", "CBS - "},
};

}  // namespace

std::string FreightTermText(std::string_view code, std::string_view language, bool withPrefix) {
  for (const FreightTerm &term : kFreightTerms) {
    for (const char *c : term.Codes) {
      if (code != c) continue;
      std::string text = PickTermText(language, term.English, term.French);
      if (!withPrefix || !term.Prefix) return text;
      // With the prefix in English, "COL" gives "F/C - FREIGHT COLLECT" and "C/F" gives "C/F -
      // COST & FREIGHT". "FOB" has a null prefix and has already returned as plain "FOB".
      return (*term.Prefix ? std::string(term.Prefix) : std::string(code) + " - ") + text;
    }
  }
  return {};
}

std::string NormalizeBillOption(uint8_t crossBorder, std::string_view shipToCountry, std::string_view billOption,
                                int32_t &freightPayer, int32_t &dutiesPayer) {
  // When this holds, the prepaid, collect and third-party cases leave the duties payer at 0.
  const bool domesticOrCrossBorder = shipToCountry == "CA" || crossBorder != 0;
  auto is = [&](std::initializer_list<const char *> codes) {
    for (const char *c : codes)
      if (billOption == c) return true;
    return false;
  };
  if (is({"P/P", "PRE"})) {
    freightPayer = 1;
    dutiesPayer = domesticOrCrossBorder ? 0 : 2;
    return "PRE";
  }
  if (is({"F/C", "CBS", "COL"})) {
    freightPayer = 2;
    // The condition groups as (domesticOrCrossBorder || CBS), so "CBS" always gets duties payer 0.
    // For "US" with crossBorder 0, "F/C" sets both payers to 2 and answers "COL".
    dutiesPayer = domesticOrCrossBorder || billOption == "CBS" ? 0 : 2;
    return billOption == "F/C" ? "COL" : std::string(billOption);
  }
  if (is({"F/D", "SDT"})) {
    freightPayer = 1;
    // The shipper pays freight and duties here, whatever the destination.
    dutiesPayer = 1;
    return "SDT";
  }
  if (is({"SDV", "DDP"})) {
    freightPayer = 1;
    dutiesPayer = 2;
    return "DDP";
  }
  if (is({"TPB"})) {
    freightPayer = 3;
    dutiesPayer = domesticOrCrossBorder ? 0 : 2;
    // For "US" with crossBorder 0, "TPB" answers "PRE" with freight payer 3 and duties payer 2.
    // The returned code alone does not show who pays, so callers need the payer codes too.
    return domesticOrCrossBorder ? "TPB" : "PRE";
  }
  if (is({"C&F", "FOB"})) {
    // Both payers are actively reset to 0 here, unlike for an unknown option, which leaves the
    // caller's values.
    freightPayer = 0;
    dutiesPayer = 0;
    return std::string(billOption);
  }
  return {};
}

// The size is fixed by the declaration. Too few rows would still compile and leave null Code
// pointers, which IsIncotermCode cannot compare.
const std::array<TIncoterm, 15> IncotermsTable = {{
    {"", "<< NONE >>", "<< Aucune >>"},
    {"CIF", "Cost, Insurance and Freight", "Coût, assurance, fret"},
    {"CFR", "Cost and Freight", "Coût et fret"},
    {"FOB", "Free on Board", "Franco à board"},
    {"CIP", "Carriage and Insurance Paid", "Port et assurance payés"},
    {"CPT", "Carriage Paid To", "Port payé jusqu'à"},
    {"DAF", "Delivered at Frontier", "Delivered at Frontier"},
    {"DAP", "Delivered at Place", "Delivered at Place"},
    {"DDP", "Delivered Duty Paid", "Livré droits payés"},
    {"DDU", "Delivered Duty Unpaid", "Livré droits non payés"},
    {"DEQ", "Delivered Ex Quay", "Delivered Ex Quay"},
    {"DES", "Delivered Ex Ship", "Delivered Ex Ship"},
    {"EXW", "Ex Works", "Ex Works"},
    {"FAS", "Free Along Side", "Franco long du bord"},
    {"FCA", "Free Carrier", "Franco transporteur"},
}};

bool IsIncotermCode(std::string_view code) {
  for (const TIncoterm &term : IncotermsTable)
    if (code == term.Code) return true;
  return false;
}

// Order matters because the names follow the record layout, and a dropped entry would compile but
// leave a null pointer at the end. Names such as "SO_COMP_NA" and "SO_POST_CO" are cut to the ten
// characters a DBF field name allows.
const std::array<const char *, 46> MailListFieldNames = {
    "APP_KEY",    "VERSION",    "CUST_ID",    "ST_ACCTNO",  "COMP_NAME",  "CONTACT",    "PHONE",      "FAX",
    "ADDR_1",     "ADDR_2",     "ADDR_3",     "POST_CODE",  "CITY",       "PROVINCE",   "TAX_NO",     "SO_CUST_ID",
    "SO_ACCTNO",  "SO_COMP_NA", "SO_CONTACT", "SO_PHONE",   "SO_FAX",     "SO_ADDR_1",  "SO_ADDR_2",  "SO_ADDR_3",
    "SO_POST_CO", "SO_CITY",    "SO_PROVINC", "SO_TAX_NO",  "BILL_OPT",   "CTRY_NAME",  "SRV_LVL",    "BT_CUSTID",
    "BT_ACCTNO",  "BT_NAME",    "BT_CONTACT", "BT_PHONE",   "BT_FAX",     "BT_ADDR1",   "BT_ADDR2",   "BT_ADDR3",
    "BT_POSTAL",  "BT_CITY",    "BT_PROV",    "BT_TAXID",   "REFERENCE1", "REFERENCE2",
};
