// H records of every version: which shipment, party, package and invoice-line
// field each position sets, and the merge into a default shipment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/order_header_test_host.h"
#include "platform/utility.h"

namespace {

using Get = std::string (*)(const TShipment &);
// Numbers are compared as text with two decimals, so 7.5 is expected as 7.50 and a missing date as
// 0.00.
std::string Num(double x) { return util::FormatFixed(x, 2); }
std::string Bool(bool b) { return b ? "T" : "F"; }
const TPackage &Pkg(const TShipment &s) {
  static const TPackage none;
  return s.Packages.empty() ? none : *s.Packages.front();
}
// Does for invoice lines what Pkg does for packages: an order without lines reads as an empty one.
const TInvoiceLine &Line(const TShipment &s) {
  static const TInvoiceLine none;
  return s.InvoiceLines.empty() ? none : *s.InvoiceLines.front();
}

// Fields pairs a position in the record with its raw text. Read has to be a function without
// captures, and Expected is the text it should return.
struct FieldCase {
  int Version;
  std::vector<std::pair<int, std::string>> Fields;
  Get Read;
  std::string Expected;
};

// Positions every test line carries so that the order is an ordinary
// domestic one: ship-to country and package type "package".
std::vector<std::pair<int, std::string>> WithBase(std::vector<std::pair<int, std::string>> f) {
  // The base goes in front, so a case's own value for the same position comes after it. A case
  // with {16, "E"} expects type 1, which relies on the later pair winning over the base's P. The
  // list is taken by value, so the table itself is not changed.
  f.insert(f.begin(), {{11, "CA"}, {16, "P"}, {17, "1"}});
  return f;
}

// Text is stored in upper case, and an unquoted comma ends a field: " Acme, Ltd " leaves ACME,
// while the quoted form keeps ACME, LTD. Some values are altered on the way in: cadx loses its
// first character and becomes ADX, the terms NONE become empty, and a one-digit service 1 becomes
// 01. The last group checks that later positions do not shift: a type E record skips the package
// details, yet position 23 still lands in bill_opt.
const FieldCase kRecordCases[] = {
    {2, {{3, "ref-1"}}, [](const TShipment &s) { return s.reference0; }, "REF-1"},
    {2, {{4, "C100"}}, [](const TShipment &s) { return s.ShipToParty.CustomerId; }, "C100"},
    {2, {{5, " Acme, Ltd "}}, [](const TShipment &s) { return s.ShipToParty.Name; }, "ACME"},
    {2, {{5, "\"Acme, Ltd\""}}, [](const TShipment &s) { return s.ShipToParty.Name; }, "ACME, LTD"},
    {2, {{6, "Jo"}}, [](const TShipment &s) { return s.ShipToParty.Contact; }, "JO"},
    {2, {{7, "555"}}, [](const TShipment &s) { return s.ShipToParty.Phone; }, "555"},
    {2, {{8, "1 Main"}, {10, "Unit 3"}},
     [](const TShipment &s) { return s.ShipToParty.GetAddress(1) + "|" + s.ShipToParty.GetAddress(3); },
     "1 MAIN|UNIT 3"},
    {2, {{12, "Ottawa"}}, [](const TShipment &s) { return s.ShipToParty.City; }, "OTTAWA"},
    {2, {{13, "k1a0b1"}}, [](const TShipment &s) { return s.ShipToParty.PostalCode; }, "K1A0B1"},
    {2, {{14, "on"}}, [](const TShipment &s) { return s.ShipToParty.Province; }, "ON"},
    // Old headers: two-digit service codes and the carrier's own service.
    {2, {{15, "1"}}, [](const TShipment &s) { return s.srv_lvl + "/" + std::to_string(s.CARRIER); }, "01/0"},
    {3, {{15, "x"}}, [](const TShipment &s) { return s.srv_lvl + "/" + std::to_string(s.CARRIER); }, "00/0"},
    {4, {{15, "1"}, {111, "2"}}, [](const TShipment &s) { return s.srv_lvl + "/" + std::to_string(s.CARRIER); },
     "01/2"},
    {4, {{15, "123"}, {111, "0"}}, [](const TShipment &s) { return s.srv_lvl; }, "123"},
    // Package types: E, K, the express boxes, and a package.
    {2, {{16, "E"}, {18, "5"}},
     [](const TShipment &s) { return std::to_string(s.pkg_type) + "/" + std::to_string(s.pkg_count) + "/" + Num(Pkg(s).WGT); },
     "1/1/0.00"},
    {2, {{16, "K"}, {17, "4"}},
     [](const TShipment &s) { return std::to_string(s.pkg_type) + "/" + std::to_string(s.pkg_count) + "/" + Num(Pkg(s).WGT); },
     "2/1/1.00"},
    {2, {{16, "T"}, {17, "4"}, {18, "2.5"}, {19, "9"}, {20, "9"}},
     [](const TShipment &s) {
       // An express box is a single package, so the count of 4 becomes 1. Its weight of 2.5 is
       // kept, but the dimensional weight and length, both given as 9, are ignored.
       return std::to_string(s.pkg_type) + "/" + std::to_string(s.pkg_count) + "/" + Num(Pkg(s).WGT) + "/" +
              Num(Pkg(s).DIM_WGT) + "/" + Num(Pkg(s).LENGTH);
     },
     "4/1/2.50/0.00/0.00"},
    {2, {{16, "S"}}, [](const TShipment &s) { return std::to_string(s.pkg_type); }, "6"},
    {2, {{16, "P"}, {17, "3"}, {18, "7.5"}, {19, "9.25"}, {20, "10.5"}, {21, "10.49"}, {22, "2"}},
     [](const TShipment &s) {
       // Dimensions are rounded to whole units and weights are not: 10.5 becomes 11.00 and 10.49
       // becomes 10.00, while 7.5 and 9.25 stay. The count of 3 is kept for an ordinary package.
       const TPackage &p = Pkg(s);
       return std::to_string(s.pkg_type) + "/" + std::to_string(s.pkg_count) + "/" + Num(p.WGT) + "/" +
              Num(p.DIM_WGT) + "/" + Num(p.LENGTH) + "x" + Num(p.WIDTH) + "x" + Num(p.HEIGHT);
     },
     "0/3/7.50/9.25/11.00x10.00x2.00"},
    {2, {{23, "pp"}}, [](const TShipment &s) { return s.bill_opt; }, "PP"},
    {2, {{24, "B1"}, {25, "Payer"}, {26, "A9"}, {27, "Ann"}, {28, "777"}},
     [](const TShipment &s) {
       // The account at position 26 comes between the name and the contact, so the order of the
       // positions differs from that of the ship-to party.
       const TShipperInfo &b = s.BillToParty;
       return b.CustomerId + "|" + b.Name + "|" + b.Account + "|" + b.Contact + "|" + b.Phone;
     },
     "B1|PAYER|A9|ANN|777"},
    {2, {{29, "1 Bay"}, {32, "CA"}, {33, "M5V 2T6"}, {34, "Toronto"}, {35, "ON"}},
     [](const TShipment &s) {
       // In this block the country comes before the postal code, the city and the province.
       const TShipperInfo &b = s.BillToParty;
       return b.GetAddress(1) + "|" + b.Country + "|" + b.PostalCode + "|" + b.City + "|" + b.Province;
     },
     "1 BAY|CA|M5V 2T6|TORONTO|ON"},
    {2, {{36, "ST77"}}, [](const TShipment &s) { return s.ShipToParty.Account; }, "ST77"},
    {2, {{37, "150"}, {39, "20.5"}},
     [](const TShipment &s) { return Num(Pkg(s).DECL_VAL) + "/" + Num(Pkg(s).COD_AMT); }, "150.00/20.50"},
    {2, {{38, "1"}, {42, "1"}, {43, "0"}, {62, "1"}},
     [](const TShipment &s) { return Bool(s.sat_delv) + Bool(s.adult_sig) + Bool(s.documents) + Bool(s.add_doc); },
     "TTFT"},
    {2, {{40, "12.5"}}, [](const TShipment &s) { return Num(s.x_cod_amt); }, "12.50"},
    {2, {{41, std::string(45, 'c')}}, [](const TShipment &s) { return s.comm_ents; }, std::string(40, 'C')},
    {2, {{44, "inv9"}, {45, "tax1"}},
     [](const TShipment &s) { return s.invoice_no + "|" + s.ShipToParty.TaxId; }, "INV9|TAX1"},
    {2, {{46, ""}}, [](const TShipment &s) { return s.cst_broker; }, "US237-QOR"},
    {2, {{46, "brk"}}, [](const TShipment &s) { return s.cst_broker; }, "BRK"},
    // The sold-to party comes only with its name.
    {2, {{47, "S1"}, {48, "Buyer"}, {49, "Sue"}, {51, "9 Elm"}, {54, "US"}, {55, "Buffalo"}, {56, "14201"}, {57, "NY"}},
     [](const TShipment &s) {
       // The customer id at position 47 is read before it is known whether a name follows at 48.
       // The next case leaves the name out, and both the id and the contact must then stay empty.
       const TShipperInfo &o = s.SoldToParty;
       return o.CustomerId + "|" + o.Name + "|" + o.Contact + "|" + o.GetAddress(1) + "|" + o.Country + "|" +
              o.City + "|" + o.PostalCode + "|" + o.Province;
     },
     "S1|BUYER|SUE|9 ELM|US|BUFFALO|14201|NY"},
    {2, {{47, "S1"}, {49, "Sue"}},
     [](const TShipment &s) { return s.SoldToParty.CustomerId + "|" + s.SoldToParty.Contact; }, "|"},
    {2, {{58, "Books"}, {59, "note"}, {60, "cadx"}, {61, "NONE"}},
     [](const TShipment &s) { return s.customs_d + "|" + s.inv_comm + "|" + s.curr_type + "|" + s.terms_sale; },
     "BOOKS|NOTE|ADX|"},
    {2, {{43, "1"}}, [](const TShipment &s) { return s.customs_d; }, "DOCUMENTS ONLY"},
    {2, {{74, "second"}}, [](const TShipment &s) { return s.reference0; }, "SECOND"},
    {2, {{3, "first"}, {74, "second"}, {75, "r1"}},
     [](const TShipment &s) { return s.reference0 + "|" + s.reference1; }, "FIRST|R1"},
    {2, {{3, "R0"}, {75, "R1"}, {76, "a"}, {77, "b"}, {78, "c"}, {79, "d"}},
     [](const TShipment &s) {
       // Positions 3 and 75 serve twice: they are the shipment's own references and are also
       // copied to the package as SHIP_REF1 and SHIP_REF2. Positions 76 to 79 belong to the
       // package alone.
       const TPackage &p = Pkg(s);
       return p.REFERENCE1 + p.REFERENCE2 + p.REFERENCE3 + p.REFERENCE4 + "|" + p.SHIP_REF1 + "|" + p.SHIP_REF2;
     },
     "ABCD|R0|R1"},
    {3, {{93, "a@b.c"}, {94, "hello"}},
     [](const TShipment &s) {
       // There is no separate switch in the record: an address at position 93 turns on both
       // notification and the shipping notice, and an empty one leaves notification off.
       const TShipperInfo &t = s.ShipToParty;
       return t.GetNotifyEmail(1) + "|" + Bool(t.NotifyEnabled) + Bool(t.GetNotifyShip(1)) + "|" + t.EmailText;
     },
     "A@B.C|TT|HELLO"},
    {3, {{93, ""}}, [](const TShipment &s) { return Bool(s.ShipToParty.NotifyEnabled); }, "F"},
    {3, {{95, "1"}, {96, "1"}}, [](const TShipment &s) { return Bool(s.VRBL_CONF) + Bool(s.CSE); }, "TF"},
    {3, {{99, "PRL"}, {81, "SHACC"}, {100, "20270315"}, {101, "1"}},
     [](const TShipment &s) {
       // PRL is stored as 1 and ERL as 2. An unknown code such as XYZ gives 0 and its date is
       // dropped. A day that does not exist, as in the next case, leaves the date at zero but
       // keeps the return code.
       return std::to_string(s.RS) + "|" + s.ShipToParty.Account + "|" + platform::DateToYmd(s.rele_date);
     },
     "1|SHACC|20270315"},  // the return goes to the shipper's account
    {3, {{99, "ERL"}, {100, "20270230"}}, [](const TShipment &s) { return std::to_string(s.RS) + "/" + Num(s.rele_date); },
     "2/0.00"},
    {3, {{99, "XYZ"}, {100, "20270315"}}, [](const TShipment &s) { return std::to_string(s.RS) + "/" + Num(s.rele_date); },
     "0/0.00"},
    {3, {{102, "stmt"}, {103, "1"}, {104, "1"}},
     [](const TShipment &s) { return s.decl_stmt + "|" + Bool(Pkg(s).CASH_ONLY) + Bool(Pkg(s).ADD_HAND); }, "STMT|TT"},
    // A version-3 record ends after position 104.
    {3, {{105, "SOACC"}}, [](const TShipment &s) { return s.SoldToParty.Account; }, ""},
    {4, {{105, "SOACC"}, {106, "SOTAX"}, {109, "LOC1"}},
     [](const TShipment &s) { return s.SoldToParty.Account + "|" + s.SoldToParty.TaxId + "|" + s.ShipToParty.LocationId; },
     "SOACC|SOTAX|LOC1"},
    {4, {{107, "RLX"}, {108, "BUF"}}, [](const TShipment &s) { return std::to_string(s.RLX) + "/" + s.PORT_CODE; },
     "0/"},
    {4, {{110, "3"}, {111, "1"}},
     [](const TShipment &s) { return Bool(Pkg(s).DEL_CONF) + std::to_string(Pkg(s).DelConfKind); }, "T3"},
    {4, {{110, "4"}}, [](const TShipment &s) { return Bool(Pkg(s).DEL_CONF) + std::to_string(Pkg(s).DelConfKind); },
     "F0"},
    {4, {{111, "2"}, {112, "frt1"}, {114, "1"}, {115, "1"}},
     [](const TShipment &s) { return s.NRV_ACCTNO + "|" + Bool(s.RES_IND) + Bool(s.CWT); }, "FRT1|TT"},
    {4, {{111, "0"}, {112, "frt1"}, {115, "1"}}, [](const TShipment &s) { return s.NRV_ACCTNO + "|" + Bool(s.CWT); },
     "|F"},
    {4, {{99, "ERL"}, {116, "asn@x"}, {117, "txt"}, {118, "e3"}, {119, "t2"}, {145, "e2"}},
     [](const TShipment &s) {
       // These notice fields are taken only with a return code at position 99; the next case omits
       // the code and expects them empty. EMAILASN2 comes from position 145, far from its
       // neighbours and the last one a version-4 record has.
       return s.ShipToParty.EmailAsn + "|" + s.ShipToParty.EmailText + "|" + s.EMAILASN3 + "|" + s.EMAILTEXT2 + "|" +
              s.EMAILASN2;
     },
     "ASN@X|TXT|E3|T2|E2"},
    {4, {{116, "asn@x"}, {118, "e3"}}, [](const TShipment &s) { return s.ShipToParty.EmailAsn + "|" + s.EMAILASN3; },
     "|"},
    {4, {{120, "r@m"}, {121, "s@m"}, {122, "25"}, {123, "CAD"}, {124, "10"}, {125, "desc"}, {126, "add"}},
     [](const TShipment &s) {
       // Tradequill has no position of its own and is switched on by the amount, so 25 reads back
       // as 25.00T.
       const TShipperInfo &t = s.ShipToParty;
       return t.exc_rmail + "|" + t.exc_smail + "|" + Num(t.exc_amount) + Bool(t.Tradequill) + "|" + t.exc_curr + "|" +
              std::to_string(t.exc_rpct) + "|" + t.exc_desc + "|" + t.exc_addc;
     },
     "R@M|S@M|25.00T|CAD|10|DESC|ADD"},
    {4, {{127, "D1"}, {128, "Duty"}, {129, "DA"}, {132, "2 Rd"}, {135, "US"}, {136, "10001"}, {139, "fax"}, {140, "dtax"}},
     [](const TShipment &s) {
       // Follows the same idea as the other parties, with the fax at 139 and the tax id at 140
       // after the address block.
       const TShipperInfo &d = s.DutyPayerParty;
       return d.CustomerId + "|" + d.Name + "|" + d.Account + "|" + d.GetAddress(1) + "|" + d.Country + "|" +
              d.PostalCode + "|" + d.Fax + "|" + d.TaxId;
     },
     "D1|DUTY|DA|2 RD|US|10001|FAX|DTAX"},
    {4, {{141, "2"}, {142, "3"}, {143, "1"}, {144, "aes1"}},
     [](const TShipment &s) {
       // The dangerous-goods exemption at 143 is stored on the package, although the positions
       // around it go to the shipment.
       return std::to_string(s.BILL_FRT) + std::to_string(s.BILL_DT) + Bool(Pkg(s).DG_EXEMPT) + "|" + s.AES;
     },
     "23T|AES1"},
    // A version-4 record ends after position 145.
    {4, {{157, "WS"}}, [](const TShipment &s) { return s.ws_id; }, ""},
    {5, {{156, "4"}, {157, "ws"}, {158, "isc"}, {162, "1"}, {163, "1"}},
     [](const TShipment &s) {
       // The carton count and QUILLANCE go to the package, the rest to the shipment. In the dry
       // ice cases that follow, 159 is the gate: with 2 the weight of 1.5 is kept, with 0 it is
       // dropped, but position 162 after it is still read in its place.
       return std::to_string(Pkg(s).NUMCARTONS) + "|" + s.ws_id + "|" + s.isc_types + "|" + Bool(s.CARBON) +
              Bool(Pkg(s).QUILLANCE);
     },
     "4|WS|ISC|TT"},
    {5, {{159, "2"}, {160, "1.5"}, {161, "1"}},
     [](const TShipment &s) { return Bool(Pkg(s).DRY_ICE) + Num(Pkg(s).DRYICE_WGT) + "/" + std::to_string(Pkg(s).DRYICE_UNT); },
     "T1.50/1"},
    {5, {{159, "0"}, {160, "1.5"}, {161, "1"}, {162, "1"}},
     [](const TShipment &s) { return Bool(Pkg(s).DRY_ICE) + Num(Pkg(s).DRYICE_WGT) + Bool(s.CARBON); }, "F0.00T"},
    {5, {{164, "1"}, {165, "1"}}, [](const TShipment &s) { return Bool(s.LGP) + Bool(s.LGS); }, "FF"},
    // Every conditional block consumes its positions whichever way it goes.
    {2, {{16, "E"}, {23, "A"}}, [](const TShipment &s) { return s.bill_opt; }, "A"},
    {2, {{16, "B"}, {23, "A"}}, [](const TShipment &s) { return s.bill_opt; }, "A"},
    {2, {{48, ""}, {58, "C"}}, [](const TShipment &s) { return s.customs_d; }, "C"},
    {2, {{63, "0"}, {74, "R"}}, [](const TShipment &s) { return s.reference0 + std::to_string(s.InvoiceLines.size()); },
     "R0"},
    {2, {{63, "1"}, {64, "P"}, {73, "0.001"}, {74, "R"}},
     [](const TShipment &s) { return s.reference0 + "|" + Line(s).part_num + "|" + util::FormatFixed(Line(s).total_val, 3); },
     "R|P|0.010"},
    {2, {{11, "US"}, {64, "P"}, {71, "CA"}}, [](const TShipment &s) { return Line(s).part_num + "|" + Line(s).CountryName; },
     "P|CANADA"},
    {3, {{99, ""}, {100, "20270101"}, {102, "S"}}, [](const TShipment &s) { return s.decl_stmt + Num(s.rele_date); },
     "S0.00"},
    {5, {{146, "1"}, {149, "1"}, {156, "3"}}, [](const TShipment &s) { return std::to_string(Pkg(s).NUMCARTONS); }, "3"},
};

class HeaderRecordTest : public OrderMapTest {};

// Runs the table one record at a time, so each case starts from its own shipment and cannot be
// affected by the one before.
TEST_F(HeaderRecordTest, EachPositionSetsItsField) {
  for (const FieldCase &c : kRecordCases) {
    // The shipment is held in a variable while Read looks at it. HLine builds the record for the
    // version given, which decides how many positions are read: a version-3 case that sets 105
    // expects nothing from it.
    auto s = ReadOne({HLine(c.Version, WithBase(c.Fields))});
    // Names the case by its own first position, not by those WithBase adds, so a case needs at
    // least one field. Several cases share a first position; the expected text then tells them
    // apart.
    std::string where = "version " + std::to_string(c.Version) + ", position " + std::to_string(c.Fields.front().first);
    EXPECT_EQ(c.Read(*s), c.Expected) << where;
  }
}

// A default shipment as intermediate processing starts from.
void Defaults(TShipment &s) {
  // Each value here differs from what an empty record would leave, so a result shows whether the
  // default was kept or replaced.
  s.ShipToParty.Phone = "DEFPHONE";
  s.ShipToParty.Name = "DEFNAME";
  // Both flags start as true because the question is whether a record can clear them: the one from
  // position 38 can, the one from position 114 cannot.
  s.sat_delv = true;
  s.RES_IND = true;
  s.BILL_FRT = 2;
  s.curr_type = "USD";
  s.terms_sale = "DDP";
  s.ShipToParty.exc_amount = 7;
  // Set for the sold-to party alone, so that a country copied from the ship-to would show up as
  // something other than GB.
  s.SoldToParty.Country = "GB";
  s.srv_lvl = "11";
}

// Shaped like FieldCase, but its cases are read on top of Defaults and without the base positions.
struct MergeCase {
  int Version;
  std::vector<std::pair<int, std::string>> Fields;
  Get Read;
  std::string Expected;
};

// Whether a value counts as given is judged on the raw text for currency and terms. NONE is a
// given value that clears DDP, whereas an empty text keeps it; XEUR drops its first character and
// becomes EUR. For numbers zero counts as not given, so a record cannot reset BILL_FRT from 2 to
// 0.
const MergeCase kMergeCases[] = {
    // text: a non-empty value wins
    {4, {{7, ""}, {5, "acme"}}, [](const TShipment &s) { return s.ShipToParty.Phone + "|" + s.ShipToParty.Name; },
     "DEFPHONE|ACME"},
    // a flag kept as text: "0" clears, empty keeps
    {4, {{38, "0"}}, [](const TShipment &s) { return Bool(s.sat_delv); }, "F"},
    {4, {{38, ""}}, [](const TShipment &s) { return Bool(s.sat_delv); }, "T"},
    // a Boolean can only be set
    {4, {{114, "0"}}, [](const TShipment &s) { return Bool(s.RES_IND); }, "T"},
    // numbers: non-zero wins
    {4, {{141, "0"}, {122, "0"}},
     [](const TShipment &s) { return std::to_string(s.BILL_FRT) + "|" + Num(s.ShipToParty.exc_amount); }, "2|7.00"},
    {4, {{141, "3"}}, [](const TShipment &s) { return std::to_string(s.BILL_FRT); }, "3"},
    {4, {{60, "XEUR"}, {61, "NONE"}}, [](const TShipment &s) { return s.curr_type + "|" + s.terms_sale; }, "EUR|"},
    {4, {{60, ""}, {61, ""}}, [](const TShipment &s) { return s.curr_type + "|" + s.terms_sale; }, "USD|DDP"},
    {4, {{15, ""}}, [](const TShipment &s) { return s.srv_lvl; }, "11"},
    // a version-2 header replaces the default's values, empty ones included
    {2, {{7, ""}, {38, ""}}, [](const TShipment &s) { return s.ShipToParty.Phone + "|" + Bool(s.sat_delv); }, "|F"},
    // the sold-to party starts as the ship-to's copy, without its country
    {4, {{4, "C9"}, {5, "acme"}, {8, "1 main"}, {11, "CA"}, {13, "K1A 0B1"}},
     [](const TShipment &s) {
       // The copy is made after the merge: the phone is the default's DEFPHONE, while the name and
       // address come from the record. The ship-to country CA is left out, so the default GB
       // remains.
       const TShipperInfo &o = s.SoldToParty;
       return o.CustomerId + "|" + o.Name + "|" + o.Phone + "|" + o.GetAddress(1) + "|" + o.PostalCode + "|" + o.Country;
     },
     "C9|ACME|DEFPHONE|1 MAIN|K1A 0B1|GB"},
    {4, {{5, "acme"}, {48, "buyer"}}, [](const TShipment &s) { return s.SoldToParty.Name; }, "BUYER"},
};

TEST_F(HeaderRecordTest, MergedIntoDefaultShipment) {
  for (const MergeCase &c : kMergeCases) {
    // WithBase is left out here, since its country and package type would be merged as well and
    // blur what the case is about.
    auto s = ReadOne({HLine(c.Version, c.Fields)}, true, Defaults);
    EXPECT_EQ(c.Read(*s), c.Expected) << "version " << c.Version << ", position " << c.Fields.front().first;
  }
}

TEST_F(HeaderRecordTest, SettingsGateTheirFields) {
  // Builds the same record for every read in this test, so a difference in the result can come
  // only from the settings.
  const auto line = [](std::vector<std::pair<int, std::string>> f) {
    f.insert(f.begin(), {{5, "X"}, {11, "DE"}, {15, "31"}, {16, "P"}, {40, "9.5"}, {96, "1"}, {107, "EUCC"},
                         {108, "XXX"}, {111, "2"}});
    return HLine(4, f);
  };
  // Defaults: express C.O.D. on, consolidated clearance hidden, no multi-shipper edition.
  auto plain = ReadOne({line({})});
  // Reads as the amount from 40, the carrier from 111, then RLX, port and CSE. The last three stay
  // at 0, empty and F although the record has values at 107, 108 and 96.
  EXPECT_EQ(Num(plain->x_cod_amt) + "|" + std::to_string(plain->CARRIER) + "|" + std::to_string(plain->RLX) + "|" +
                plain->PORT_CODE + "|" + Bool(plain->CSE),
            "9.50|2|0||F");
  // The settings have to be in place before the record is read again, because they decide which
  // fields are taken.
  StartHost({{"COD Options", "Use Express COD", "0"}, {"RLX", "Show RLX", "1"}, {"System Settings", "Mode", "1"},
             {"System Settings", "MultiShipper", "1"}});
  // A consolidation child of the European union gets the port of its destination.
  auto gated = ReadOne({line({})});
  // With express C.O.D. off the 9.5 is dropped to 0.00. EUCC now gives RLX 2, and the port is
  // EUDE, which follows the ship-to country DE and not the XXX at position 108. The tracking
  // number becomes a star, and CSE is taken.
  EXPECT_EQ(Num(gated->x_cod_amt) + "|" + std::to_string(gated->CARRIER) + "|" + std::to_string(gated->RLX) + "|" +
                gated->PORT_CODE + "|" + gated->track_no + "|" + Bool(gated->CSE),
            "0.00|2|2|EUDE|*|T");
  // The retail edition ships only with the carrier's own service.
  StartHost({{"System Settings", "QORRetail", "1"}});
  // The record still asks for carrier 2 at position 111, but the setting overrides it.
  EXPECT_EQ(ReadOne({line({})})->CARRIER, 0);
}

TEST_F(HeaderRecordTest, IntermediateProcessingStartsFromTheDefaultShipment) {
  // Makes a shipment template from the host's default table under another name. copy_file throws
  // if the target already exists, so the host folder must not hold an ORDERS.SHP yet.
  std::filesystem::copy_file(host_ + "/DEFAULT.DBF", host_ + "/ORDERS.SHP");
  // Mode and path have to be set before ReadOne. They stay on the order, so both reads below start
  // from the same template.
  order_->Mode = 2;
  order_->DefaultPath = Path("ORDERS.SHP");
  // The record leaves out the country and the billing option on purpose, so that the template's
  // values can show through.
  auto merged = ReadOne({HLine(4, {{3, "ORD9"}, {5, "acme"}, {16, "P"}, {17, "1"}, {18, "9"}})}, true);
  // ACME comes from the record; GB and DDP can come only from the template.
  EXPECT_EQ(merged->ShipToParty.Name + "|" + merged->ShipToParty.Country + "|" + merged->bill_opt, "ACME|GB|DDP");
  // The template's package has values: it stays, with the order's references.
  ASSERT_EQ(merged->Packages.size(), 1u);
  // The record's weight of 9 does not replace the template's 2.00, and no second package is added.
  // The order number is still written to the template's package, as SHIP_REF1.
  EXPECT_EQ(merged->Packages[0]->BOX_NO + "|" + Num(merged->Packages[0]->WGT) + "|" + merged->Packages[0]->SHIP_REF1,
            "B2|2.00|ORD9");
  // Version 2 replaces the template's values.
  auto replaced = ReadOne({HLine(2, {{3, "ORD9"}, {5, "acme"}, {16, "P"}, {17, "1"}, {18, "9"}})}, true);
  // The same fields are read as version 2, where a position without a value clears the template's,
  // so country and billing option end up empty.
  EXPECT_EQ(replaced->ShipToParty.Country + "|" + replaced->bill_opt, "|");
  // Unlike the merge above, the header's package is added beside the template's instead of giving
  // way to it.
  EXPECT_EQ(replaced->Packages.size(), 2u);  // the template's and the header's
}

}  // namespace
