/*
 * Checks what ComputeAccessorialCharges adds to a shipment, in two separate outputs: the
 * accessorial total and the declared value charge. A table of cases drives the first: each case
 * builds a plain shipment on the rating test host, changes it through a small function and
 * compares the total with one worked by hand. The declared value tests share a helper that fills
 * package values and their sum, with and without the band table. The case table and the helper
 * both require the other output to be 0, so a charge booked to the wrong one shows up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/zones_tables.h"
#include "rating/accessorial_charges.h"
#include "rating/local_rating_test_host.h"
#include "rating/weights.h"

namespace {

using Setup = std::function<void(TShipment &)>;

// One accessorial case. The setup runs on a shipment that already has its packages, so it may
// index packages 0 up to packages - 1 and no further.
struct Case {
  const char *what;
  const char *shipTo;   // ship-to country
  int packages;         // of 2 lb each
  TServiceSlot slot;
  Setup setup;
  double total;         // accessorial total worked by hand from Add_chrg
};

TPackage &Pkg(TShipment &s, int i) { return *s.Packages[i]; }

// Appends one dangerous goods entry. The count has to grow first, because the new entry is then
// reached as the last one, at DGCount() - 1.
void AddDG(TPackage &p, const char *regSet, const char *hazardClass) {
  p.SetDGCount(p.DGCount() + 1);
  p.GetDG(p.DGCount() - 1)->REG_SET = regSet;
  p.GetDG(p.DGCount() - 1)->HAZ_CL_NO = hazardClass;
}

// Cases are independent, as each gets a new shipment. The expressions in the last column keep the
// parts of the sum visible: 3 * 9.00 is a charge per package, a lone 5.00 for three packages a
// charge made once.
const Case kCases[] = {
    {"nothing asked", "CA", 1, 1, [](TShipment &) {}, 0},
    {"ship notice", "CA", 1, 1,
     [](TShipment &s) {
       // The notice needs both this switch and a marked entry; the next case marks the same entry
       // without the switch and expects 0.
       s.ShipToParty.NotifyEnabled = true;
       s.ShipToParty.NotifyShip[2] = true;
     },
     1.00},
    {"notices off", "CA", 1, 1, [](TShipment &s) { s.ShipToParty.NotifyShip[2] = true; }, 0},
    {"ship, exception and delivery notices", "CA", 1, 1,
     [](TShipment &s) {
       s.ShipToParty.NotifyEnabled = true;
       s.ShipToParty.NotifyShip[3] = true;
       s.ShipToParty.NotifyException[1] = true;
       s.ShipToParty.NotifyDelivery[5] = true;
     },
     1.00 + 1.50},
    // Large-package charge 60.00 each; additional handling only without oversize.
    {"oversize with additional handling", "CA", 3, 1,
     [](TShipment &s) {
       Pkg(s, 0).OVER_SIZE = true;
       // Package 1 has both flags and pays 60.00 alone; the 11.00 comes from package 2, which is
       // not oversize. The sum is 131.00.
       Pkg(s, 1).OVER_SIZE = Pkg(s, 1).ADD_HAND = true;
       Pkg(s, 2).ADD_HAND = true;
     },
     60.00 + 60.00 + 11.00},
    {"delivery confirmations inside Canada, per package", "CA", 3, 1,
     [](TShipment &s) {
       for (int i = 0; i < 3; ++i) {
         Pkg(s, i).DEL_CONF = true;
         Pkg(s, i).DelConfKind = static_cast<uint8_t>(i + 1);
       }
     },
     2.00 + 3.50 + 5.00},
    {"delivery confirmations to the US, the highest once", "US", 3, 1,
     [](TShipment &s) {
       for (int i = 0; i < 3; ++i) {
         Pkg(s, i).DEL_CONF = true;
         // The kinds run 3, 2, 1 here, so a lookup that merely kept the last package's kind would
         // miss the highest one.
         Pkg(s, i).DelConfKind = static_cast<uint8_t>(3 - i);
       }
     },
     5.00},
    {"a confirmation kind without the flag", "CA", 1, 1, [](TShipment &s) { Pkg(s, 0).DelConfKind = 2; }, 0},
    {"C.O.D. packages inside Canada", "CA", 3, 1,
     [](TShipment &s) { Pkg(s, 0).COD_AMT = Pkg(s, 2).COD_AMT = 25; }, 2 * 10.00},
    {"C.O.D. packages to the US", "US", 3, 1, [](TShipment &s) { Pkg(s, 0).COD_AMT = Pkg(s, 2).COD_AMT = 25; },
     2 * 12.00},
    {"express C.O.D.", "CA", 1, 1, [](TShipment &s) { s.x_cod_amt = 80; }, 15.00},
    {"Saturday delivery per package", "CA", 3, 1, [](TShipment &s) { s.sat_delv = true; }, 3 * 9.00},
    {"verbal confirmation, dry ice, quillance, vigilon", "CA", 3, 1,
     [](TShipment &s) {
       // These two flags belong to the shipment and are charged once despite three packages, while
       // dry ice counts for each of its two packages: 2.25 + 12.00 + 4.00 + 7.00 = 25.25.
       s.VRBL_CONF = s.VIGILON = true;
       Pkg(s, 0).DRY_ICE = Pkg(s, 1).DRY_ICE = true;
       Pkg(s, 2).QUILLANCE = true;
     },
     2.25 + 2 * 6.00 + 4.00 + 7.00},
    {"collect inside Canada", "CA", 1, 1, [](TShipment &s) { s.bill_opt = "COL"; }, 3.00},
    {"collect to the US", "US", 1, 1, [](TShipment &s) { s.bill_opt = "COL"; }, 0},
    {"third party inside Canada", "CA", 1, 1, [](TShipment &s) { s.bill_opt = "TPB"; }, 3.25},
    {"delivered duty paid overseas", "FR", 1, 1, [](TShipment &s) { s.bill_opt = "DDP"; }, 20.00},
    {"delivered duty paid to Mexico", "MX", 1, 1, [](TShipment &s) { s.bill_opt = "DDP"; }, 0},
    {"duties billed to a Canadian shipper overseas", "FR", 1, 1,
     [](TShipment &s) {
       s.BILL_DT = 1;
       s.DutyPayerParty.Country = "CA";
     },
     22.00},
    {"duties billed to a payer in the destination", "FR", 1, 1,
     [](TShipment &s) {
       s.BILL_DT = 3;
       s.DutyPayerParty.Country = "FR";
     },
     0},
    {"duties billed to the receiver", "FR", 1, 1,
     [](TShipment &s) {
       s.BILL_DT = 2;
       // The payer's country is CA as in the 22.00 case, so code 2, the receiver, is what accounts
       // for the 0.
       s.DutyPayerParty.Country = "CA";
     },
     0},
    {"return service RS1", "CA", 1, 1, [](TShipment &s) { s.RS = 4; }, 1.40},
    {"return service print and mail", "CA", 1, 1, [](TShipment &s) { s.RS = 3; }, 1.30},
    {"TDG inside Canada: the higher class per package", "CA", 2, 1,
     [](TShipment &s) {
       s.IDG = true;
       AddDG(Pkg(s, 0), "TDG", "9");
       // Class 3 joins class 9 in the same package, which still pays 25.00 once and not for each
       // entry.
       AddDG(Pkg(s, 0), "TDG", "3");
       AddDG(Pkg(s, 1), "TDG", "3");
     },
     25.00 + 25.00},
    {"IATA inside Canada", "CA", 2, 1,
     [](TShipment &s) {
       s.IDG = true;
       AddDG(Pkg(s, 0), "IATA", "9");
       AddDG(Pkg(s, 0), "IATA", "3");
       AddDG(Pkg(s, 1), "IATA", "9");
     },
     40.00 + 30.00},
    {"TDG class 9 raised to the minimum", "CA", 1, 1,
     [](TShipment &s) {
       s.IDG = true;
       AddDG(Pkg(s, 0), "TDG", "9");
     },
     50.00},
    {"IATA overseas", "FR", 2, 1,
     [](TShipment &s) {
       s.IDG = true;
       AddDG(Pkg(s, 0), "IATA", "3");
       AddDG(Pkg(s, 1), "IATA", "3");
     },
     2 * 60.00},
    {"TDG to the US", "US", 1, 1,
     [](TShipment &s) {
       s.IDG = true;
       AddDG(Pkg(s, 0), "TDG", "9");
     },
     50.00},
    {"TDG overseas is not charged", "FR", 1, 1,
     [](TShipment &s) {
       s.IDG = true;
       AddDG(Pkg(s, 0), "TDG", "3");
     },
     0},
    {"dangerous goods from a US shipper", "US", 1, 1,
     [](TShipment &s) {
       s.IDG = true;
       s.ShipperParty.Country = "US";
       AddDG(Pkg(s, 0), "IATA", "3");
     },
     0},
    {"residential from Canada", "CA", 1, 1, [](TShipment &s) { s.RES_IND = true; }, 3.75},
    {"residential from the US", "US", 1, 1,
     [](TShipment &s) {
       s.RES_IND = true;
       s.ShipperParty.Country = "US";
     },
     4.25},
    {"carbon, domestic air, per package", "CA", 2, 1, [](TShipment &s) { s.CARBON = true; }, 2 * 0.10},
    {"carbon, domestic ground", "CA", 2, 5, [](TShipment &s) { s.CARBON = true; }, 2 * 0.05},
    {"carbon, ground to the US", "US", 1, 6, [](TShipment &s) { s.CARBON = true; }, 0.15},
    {"carbon overseas", "FR", 1, 5, [](TShipment &s) { s.CARBON = true; }, 0.20},
};

using AccessorialChargesTest = RatingHostTest;

// Runs each row of kCases against Add_chrg. The table is opened once and shared, since the cases
// change only their own shipment.
TEST_F(AccessorialChargesTest, StepsPriceTheirCodes) {
  TOSRate largePackage;
  // The large-package charge comes in through the rate argument, so the oversize case depends on
  // this 60.00 and not on a row of Add_chrg.
  largePackage.LargeCharge = 60.00;
  TRatingTable table("Add_chrg", "code");
  for (const Case &c : kCases) {
    auto s = Shipment(c.shipTo, "", "", "", std::vector<double>(c.packages, 2.0));
    c.setup(*s);
    // Starting at -1 makes an output that is never written fail even where 0 is expected.
    double total = -1, declared = -1;
    ComputeAccessorialCharges(*s, table, total, declared, c.shipTo, c.slot, largePackage);
    EXPECT_NEAR(total, c.total, 1e-9) << c.what;
    EXPECT_EQ(declared, 0) << c.what;
  }
}

struct DeclaredCase {
  const char *what;
  const char *shipTo;
  TServiceSlot slot;
  std::vector<double> values;  // the packages' DECL_VAL; decl_value is their sum
  double charge;
};

// Prices each case with packages of 2 lb and an empty TOSRate. The caller settles beforehand
// whether DV_PRATES exists, and with it whether bands or Add_chrg units apply.
void ExpectDeclaredValues(const std::vector<DeclaredCase> &cases) {
  TRatingTable table("Add_chrg", "code");
  for (const DeclaredCase &c : cases) {
    auto s = Shipment(c.shipTo, "", "", "", std::vector<double>(c.values.size(), 2.0));
    for (size_t i = 0; i < c.values.size(); ++i) {
      s->Packages[i]->DECL_VAL = c.values[i];
      // Both levels must be filled: inside Canada the charge is taken from each package's value,
      // to the US from the sum. For 100, 150 and 250 the sum is 500, four units above the
      // threshold, or 6.00.
      s->decl_value += static_cast<float>(c.values[i]);
    }
    double total = -1, declared = -1;
    ComputeAccessorialCharges(*s, table, total, declared, c.shipTo, c.slot, TOSRate{});
    EXPECT_NEAR(declared, c.charge, 1e-9) << c.what;
    EXPECT_EQ(total, 0) << c.what;
  }
}

TEST_F(AccessorialChargesTest, DeclaredValueWithoutBands) {
  // Without the band table the price falls back to units from Add_chrg. A value of 250 is 150
  // above the threshold and counts as two units, 3.00.
  RemoveTable("DV_PRATES");
  // "DV_UNIT" 100 and "DECL_VAL" 1.50 per unit above the threshold of 100.
  ExpectDeclaredValues({
                                  {"per package inside Canada", "CA", 1, {100, 150, 250}, 0 + 1.50 + 3.00},
                                  {"the total to the US", "US", 1, {100, 150, 250}, 4 * 1.50},
                                  {"a part of a unit counts whole", "CA", 1, {100.01}, 1.50},
                                  {"nothing declared", "CA", 1, {0}, 0},
                              });
}

// Units are counted above 100, and the minimum applies after multiplying: 300 gives 2 * 0.75 =
// 1.50, raised to 2.00, or on the ground 2 * 0.60 = 1.20, raised to 2.50. To the US the four
// values are added first, and their 9800 lies beyond the last band, which gives 25.00 once.
TEST_F(AccessorialChargesTest, DeclaredValueByBands) {
  // Bands: up to 1000 per unit (0.75; ground 0.60), up to 5000 flat (25.00;
  // ground 20.00), minimum 2.00 (ground 2.50).
  ExpectDeclaredValues({
                                  {"two units raised to the minimum", "CA", 1, {300}, 2.00},
                                  {"four units", "CA", 1, {500}, 4 * 0.75},
                                  {"at the free threshold", "CA", 1, {100}, 0},
                                  {"flat band", "CA", 1, {3000}, 25.00},
                                  {"above every band: the last", "CA", 1, {6000}, 25.00},
                                  {"per package", "CA", 1, {300, 500, 3000, 6000}, 2.00 + 3.00 + 25.00 + 25.00},
                                  {"the total to the US", "US", 1, {300, 500, 3000, 6000}, 25.00},
                                  {"the ground column", "CA", 5, {300}, 2.50},
                                  {"ground per unit", "CA", 5, {900}, 8 * 0.60},
                                  // No slot: no band table, priced per unit from "DECL_VAL".
                                  {"no slot", "CA", 7, {300}, 2 * 1.50},
                              });
}

// The shipment's decl_value decides whether anything is charged at all. With it set, the 900 on
// the package would cost 8 * 0.75 = 6.00 in slot 1.
TEST_F(AccessorialChargesTest, NothingDeclaredNothingCharged) {
  TRatingTable table("Add_chrg", "code");
  auto s = Shipment("CA", "", "", "");
  s->Packages[0]->DECL_VAL = 900;  // decl_value stays 0
  double total = -1, declared = -1;
  ComputeAccessorialCharges(*s, table, total, declared, "CA", 1, TOSRate{});
  EXPECT_EQ(declared, 0);
}

}  // namespace
