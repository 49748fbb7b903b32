// How a completed order is saved, counted and printed, with every step of
// other units stood in for by recording fakes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "orders/order_complete_steps.h"
#include "platform/ui_seam.h"
#include "platform/xbase/table_access.h"
#include "support/host_fixture.h"
#include "support/host_globals.h"
#include "support/recording_ui.h"

namespace {

// What a save was handed, taken before the shipment is freed.
struct SavedLeg {
  std::string how;  // "plain" or "overwrite"
  std::string err_stat, err_code;
  int32_t shipmentid = 0;
  uint8_t RS = 0;
  double rele_date = 0;
  std::string shipper, shipTo, shipToPostal;
  float charge = 0, pub_charge = 0, mu_charge = 0, add_charge = 0;
  bool numberedFully = false;
  std::vector<std::string> trackNos;
  std::vector<double> codAmounts;
  std::vector<int> dgCounts;
};

class CompleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestDatabase();
    dir_ = BuildHost("complete/host");
    ASSERT_FALSE(dir_.empty());
    settings_ = std::make_unique<ScopedSettings>(dir_ + "\\TOLVARIN.INI", true);
    saved_ = OrderCompletionSteps();
    InstallFakes();
    order = std::make_unique<TOrder>(&processed, &errors, &stop);
    order->Mode = 3;
    NewOrder();
  }
  void TearDown() override {
    order.reset();
    OrderCompletionSteps() = saved_;
    settings_.reset();
  }

  void InstallFakes() {
    TOrderCompletionSteps &s = OrderCompletionSteps();
    s.ResolveBilling = [](TShipment &) {};
    s.SelectAvailableService = [this](TShipment &sh) {
      if (!serviceAfterSelection.empty()) sh.srv_lvl = serviceAfterSelection;
    };
    s.ShipperUsesElectronicInvoice = [this](std::string_view, bool) { return shipperEInvoice; };
    s.CountryAllowsEInvoice = [this](std::string_view) { return countryEInvoice; };
    s.RateShipment = [this](TShipment &) { calls.push_back("RateShipment"); };
    s.CalcWeights = [this](TShipment &) { calls.push_back("CalcWeights"); };
    s.RateUSShipment = [this](TShipment &, TServiceSlot) { calls.push_back("RateUSShipment"); };
    s.RateLTLShipment = [this](TShipment &) { calls.push_back("RateLTLShipment"); };
    s.ValidateParcel = [this](TShipment &sh, TRuleMessages &m) {
      calls.push_back("ValidateParcel");
      eInvoiceSeen = sh.E_INV;
      if (validationFailures > 0) {
        --validationFailures;
        m.Messages.push_back(ruleMessage);
        m.Codes.push_back("12200");
      }
    };
    s.ValidateCrossBorder = [this](TShipment &, TRuleMessages &m, bool) {
      calls.push_back("ValidateCrossBorder");
      if (validationFailures > 0) {
        --validationFailures;
        m.Messages.push_back(ruleMessage);
        m.Codes.push_back("-1");
      }
    };
    s.NextShipmentID = [this](std::string *error) {
      if (failNextId) {
        if (error) *error = "SHIPNO is locked";
        return int32_t{0};
      }
      return ++lastId;
    };
    s.AssignNumbers = [this](TShipment &sh, bool onlyIds, std::string *error) {
      if (!onlyIds && failFullNumbering) {
        sh.Packages.front()->TRACK_NO = "PARTIAL";
        if (error) *error = "the tracking serial is locked";
        return false;
      }
      if (!onlyIds) sh.shipmentid = ++lastId;
      int k = 0;
      for (auto &p : sh.Packages) {
        p->SHIPMENTID = sh.shipmentid;
        p->PKG_NO = ++k;
        if (!onlyIds) p->TRACK_NO = "1Z" + std::to_string(sh.shipmentid) + "-" + std::to_string(k);
      }
      fullNumbering = !onlyIds;
      return true;
    };
    s.SaveShipment = [this](TShipment &sh, std::string_view) { return Record(sh, "plain"); };
    s.SaveOverwritingByReference = [this](TShipment &sh, std::string_view) { return Record(sh, "overwrite"); };
    s.CommitPRONumber = [this](TShipment &sh, std::string *error) {
      calls.push_back("CommitPRONumber");
      if (!failCommit) return true;
      sh.TRUCK_NO.clear();
      if (error) *error = "the PRO number's row is locked";
      return false;
    };
    s.Print = [this](const TPrintRequest &r) { prints.push_back(r); };
    s.DGDocumentType = [](std::string_view, std::string_view, std::string_view) { return int32_t{1}; };
    s.AfterShipmentSaved = [this](std::string_view ship, std::string_view pkg, int32_t id, int64_t) {
      afterSaved.push_back(std::string(ship) + "|" + std::string(pkg) + "|" + std::to_string(id));
    };
  }

  bool Record(TShipment &sh, const char *how) {
    SavedLeg leg;
    leg.how = how;
    leg.err_stat = sh.err_stat;
    leg.err_code = sh.err_code;
    leg.shipmentid = sh.shipmentid;
    leg.RS = sh.RS;
    leg.rele_date = sh.rele_date;
    leg.shipper = sh.ShipperParty.Name;
    leg.shipTo = sh.ShipToParty.Name;
    leg.shipToPostal = sh.ShipToParty.PostalCode;
    leg.charge = sh.charge;
    leg.pub_charge = sh.pub_charge;
    leg.mu_charge = sh.mu_charge;
    leg.add_charge = sh.add_charge;
    leg.numberedFully = fullNumbering;
    for (auto &p : sh.Packages) {
      leg.trackNos.push_back(p->TRACK_NO);
      leg.codAmounts.push_back(p->COD_AMT);
      leg.dgCounts.push_back(p->DGCount());
    }
    legs.push_back(leg);
    fullNumbering = false;
    return !failSave;
  }

  // A plain domestic parcel order with one 2 lb package.
  void NewOrder() {
    order->CurrentShipment = std::make_unique<TNACBShipment>();
    TShipment &s = *order->CurrentShipment;
    s.CARRIER = 0;
    s.reference0 = "ORD-1";
    s.ShipperParty.Name = "Shipper Ltd";
    s.ShipperParty.Country = "CA";
    s.ShipperParty.SetPostalCode("K1A 0B1");
    s.ShipToParty.Name = "Receiver Inc";
    s.ShipToParty.Country = "CA";
    s.ShipToParty.SetPostalCode("M5V 2T6");
    s.srv_lvl = "11";
    s.charge = s.pub_charge = s.mu_charge = 12.5f;
    s.add_charge = 1.5f;
    AddPackage(2);
  }
  TPackage &AddPackage(double weight) {
    auto p = std::make_unique<TPackage>();
    p->WGT = weight;
    return *order->CurrentShipment->AddPackage(std::move(p));
  }
  TShipment &Shipment() { return *order->CurrentShipment; }

  std::unique_ptr<TOrder> order;
  int32_t processed = 0, errors = 0, stop = 0;
  RecordingUI ui;
  std::vector<SavedLeg> legs;
  std::vector<TPrintRequest> prints;
  std::vector<std::string> afterSaved, calls;
  int validationFailures = 0;
  std::string ruleMessage = "Weight is missing";
  std::string serviceAfterSelection;
  bool shipperEInvoice = false, countryEInvoice = false, eInvoiceSeen = false;
  bool failNextId = false, failFullNumbering = false, failSave = false, fullNumbering = false, failCommit = false;
  int32_t lastId = 100;

 private:
  std::string dir_;
  std::unique_ptr<ScopedSettings> settings_;
  TOrderCompletionSteps saved_;
};

struct WayCase {
  const char *name;
  // order and options
  bool ruleBroken;
  bool autoPrint;
  bool discardErrors;
  bool withPackage;
  float expressCOD;
  const char *headerStatus;
  // expected
  const char *savedAs;  // "" nothing saved, "plain", "overwrite"
  const char *err_stat;
  const char *err_code;
  bool numberedFully;
  bool printed;
  int errors;
};

const WayCase kWays[] = {
    {"auto_printed", false, true, false, true, 0, "", "plain", "", "", true, true, 0},
    {"auto_printed_suspended_keeps_S", false, true, false, true, 0, "S", "plain", "S", "", true, true, 0},
    {"without_auto_print_imported", false, false, false, true, 0, "", "overwrite", "I", "", false, false, 0},
    {"broken_rule_saved_as_error", true, true, false, true, 0, "", "overwrite", "E", "Weight is missing", false,
     false, 1},
    {"broken_rule_dropped_when_discarding", true, true, true, true, 0, "", "", "", "", false, false, 1},
    {"broken_rule_without_packages_kept_even_when_discarding", true, false, true, false, 0, "", "overwrite", "E",
     "Weight is missing", false, false, 1},
    {"express_cod_imported_not_printed", false, true, false, true, 25, "", "plain", "I", "", false, false, 1},
    {"express_cod_without_auto_print_no_overwrite", false, false, false, true, 25, "", "plain", "I", "", false, false,
     1},
};

class CompleteWays : public CompleteTest, public ::testing::WithParamInterface<WayCase> {};

TEST_P(CompleteWays, SavesCountsAndPrintsAsTheWaySays) {
  const WayCase &c = GetParam();
  order->AutoPrint = c.autoPrint;
  order->DiscardErrors = c.discardErrors;
  validationFailures = c.ruleBroken ? 1 : 0;
  if (!c.withPackage) Shipment().Packages.clear();
  Shipment().x_cod_amt = c.expressCOD;
  Shipment().err_stat = c.headerStatus;
  order->CompleteShipment();

  EXPECT_EQ(order->CurrentShipment, nullptr);
  EXPECT_EQ(processed, 1);
  EXPECT_EQ(errors, c.errors);
  EXPECT_EQ(ui.events, 1);
  if (std::string(c.savedAs).empty()) {
    EXPECT_TRUE(legs.empty());
  } else {
    ASSERT_EQ(legs.size(), 1u);
    EXPECT_EQ(legs[0].how, c.savedAs);
    EXPECT_EQ(legs[0].err_stat, c.err_stat);
    EXPECT_EQ(legs[0].err_code, c.err_code);
    EXPECT_EQ(legs[0].numberedFully, c.numberedFully);
    EXPECT_GT(legs[0].shipmentid, 100);
    for (const std::string &t : legs[0].trackNos) EXPECT_EQ(t.empty(), !c.numberedFully);
  }
  EXPECT_EQ(!prints.empty(), c.printed);
  EXPECT_EQ(afterSaved.size(), c.printed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, CompleteWays, ::testing::ValuesIn(kWays),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompleteTest, PrintedShipmentIsFollowedByTheAfterSaveUpdatesWithItsId) {
  order->AutoPrint = true;
  order->CompleteShipment();
  ASSERT_EQ(legs.size(), 1u);
  ASSERT_EQ(afterSaved.size(), 1u);
  EXPECT_NE(afterSaved[0].find("SHIPMENT|"), std::string::npos);
  EXPECT_NE(afterSaved[0].find("PACKAGE|" + std::to_string(legs[0].shipmentid)), std::string::npos);
}

TEST_F(CompleteTest, ReturnServiceWithPrintToSuspend) {
  struct Case {
    uint8_t carrier;
    const char *message;
  } cases[] = {{0, ""}, {1, "Velmarch does not support Suspended shipments."}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.carrier));
    legs.clear();
    NewOrder();
    order->AutoPrint = true;
    order->PrintToSuspend = true;
    Shipment().CARRIER = c.carrier;
    Shipment().RS = 1;
    order->CompleteShipment();
    ASSERT_EQ(legs.size(), 1u);
    EXPECT_EQ(legs[0].err_stat, "E");
    EXPECT_EQ(legs[0].err_code, c.message);
    EXPECT_TRUE(prints.empty());
  }
  EXPECT_EQ(errors, 2);
}

TEST_F(CompleteTest, FreightNotBilledToTheShipperIsPrintedWithoutCharges) {
  struct Case {
    uint8_t billFreight;
    float expected;
  } cases[] = {{2, 0.0f}, {1, 12.5f}};
  for (const Case &c : cases) {
    legs.clear();
    NewOrder();
    order->AutoPrint = true;
    Shipment().CARRIER = 1;
    Shipment().BILL_FRT = c.billFreight;
    order->CompleteShipment();
    ASSERT_EQ(legs.size(), 1u);
    EXPECT_EQ(legs[0].charge, c.expected);
    EXPECT_EQ(legs[0].pub_charge, c.expected);
    EXPECT_EQ(legs[0].mu_charge, c.expected);
    EXPECT_EQ(legs[0].add_charge, c.billFreight == 1 ? 1.5f : 0.0f);
  }
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CommitPRONumber"), 2);
}

TEST_F(CompleteTest, RatingAndRulesFollowTheCourierCode) {
  struct Case {
    uint8_t carrier;
    uint8_t rs;
    const char *shipToCountry;
    std::vector<std::string> expected;
  } cases[] = {
      {0, 0, "CA", {"RateShipment", "ValidateParcel"}},
      {0, 1, "CA", {"RateShipment", "ValidateParcel"}},
      {0, 1, "US", {"CalcWeights", "ValidateParcel"}},  // return across the border: unrated
      {1, 0, "US", {"CalcWeights", "RateUSShipment", "ValidateCrossBorder"}},
      {2, 0, "US", {"CalcWeights", "RateLTLShipment", "ValidateCrossBorder"}},
      {3, 0, "US", {"ValidateCrossBorder"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.carrier) + "/" + std::to_string(c.rs) + "/" + c.shipToCountry);
    calls.clear();
    NewOrder();
    Shipment().CARRIER = c.carrier;
    Shipment().RS = c.rs;
    Shipment().ShipToParty.Country = c.shipToCountry;
    order->CompleteShipment();
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(CompleteTest, ConsolidationChildWhoseServiceChangedIsAnErrorWithoutRules) {
  Shipment().RLX = 1;
  serviceAfterSelection = "01";  // another slot than "11"
  order->CompleteShipment();
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0].err_stat, "E");
  EXPECT_EQ(legs[0].err_code, "This child shipment service level is not valid for this destination");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ValidateParcel"), 0);
  EXPECT_EQ(errors, 1);
}

TEST_F(CompleteTest, ElectronicInvoiceOnlyAcrossTheBorderWhenBothAgree) {
  struct Case {
    const char *shipTo;
    uint8_t pkgType;
    bool shipperOption, countryAllows, expected;
  } cases[] = {
      {"US", 0, true, true, true},   {"CA", 0, true, true, false}, {"US", 1, true, true, false},
      {"US", 0, false, true, false}, {"US", 0, true, false, false},
  };
  for (const Case &c : cases) {
    NewOrder();
    Shipment().ShipToParty.Country = c.shipTo;
    Shipment().pkg_type = c.pkgType;
    shipperEInvoice = c.shipperOption;
    countryEInvoice = c.countryAllows;
    order->CompleteShipment();
    EXPECT_EQ(eInvoiceSeen, c.expected) << c.shipTo << " " << int(c.pkgType);
  }
}

// ---- failed numbering and saving ------------------------------------------------

TEST_F(CompleteTest, FailedSaveOfAPrintedShipmentIsAnErrorAndNotPrinted) {
  order->AutoPrint = true;
  failSave = true;
  order->CompleteShipment();
  EXPECT_EQ(legs.size(), 1u);
  EXPECT_EQ(processed, 1);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(prints.empty());
  EXPECT_TRUE(afterSaved.empty());
}

TEST_F(CompleteTest, FailedSaveOfAnImportedShipmentCountsAsAnError) {
  failSave = true;
  order->CompleteShipment();
  EXPECT_EQ(legs.size(), 1u);
  EXPECT_EQ(errors, 1);
}

TEST_F(CompleteTest, NumbersNotToBeHadForAPrintedShipmentAreARefusalNotAnErrorShipment) {
  // Outside an order-file pass nothing keeps the order: it is counted as an
  // error, unsaved (an order-file pass keeps it in the file: intake tests).
  for (bool pro : {false, true}) {
    SCOPED_TRACE(pro ? "PRO number not recorded" : "tracking serial locked");
    NewOrder();
    legs.clear();
    errors = 0;
    order->AutoPrint = true;
    if (pro) {
      Shipment().CARRIER = 2;
      Shipment().TRUCK_NO = "9310300123400042";
    }
    failFullNumbering = !pro;
    failCommit = pro;
    order->CompleteShipment();
    EXPECT_TRUE(legs.empty());
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(prints.empty());
  }
}

TEST_F(CompleteTest, NoShipmentIdMeansNothingIsSaved) {
  for (bool ruleBroken : {true, false}) {
    NewOrder();
    validationFailures = ruleBroken ? 1 : 0;
    failNextId = true;
    order->CompleteShipment();
  }
  EXPECT_TRUE(legs.empty());
  EXPECT_EQ(processed, 2);
  EXPECT_EQ(errors, 2);
}

// ---- return pair ----------------------------------------------------------------

TEST_F(CompleteTest, ReturnPairWithAutoPrintSavesBothLegs) {
  order->AutoPrint = true;
  order->ReturnPair = true;
  Shipment().RS = 1;
  Shipment().rele_date = 46000;
  TPackage &p = *Shipment().Packages.front();
  p.COD_AMT = 40;
  p.SetDGCount(1);
  p.DEL_CONF = true;
  p.DelConfKind = 2;
  order->CompleteShipment();

  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(processed, 2);
  EXPECT_EQ(errors, 0);
  // both labels, and the receipt of the print-return-label leg ("Print RS PRL Receipt" is on by default)
  ASSERT_EQ(prints.size(), 3u);
  EXPECT_EQ(prints[0].What, TPrintRequest::Kind::Shipment);
  EXPECT_EQ(prints[1].What, TPrintRequest::Kind::Shipment);
  EXPECT_EQ(prints[2].What, TPrintRequest::Kind::ShipReceipt);
  EXPECT_EQ(prints[2].ShipmentId, legs[1].shipmentid);
  // outbound: no return service, parties as ordered
  EXPECT_EQ(legs[0].RS, 0);
  EXPECT_EQ(legs[0].rele_date, 0);
  EXPECT_EQ(legs[0].shipper, "Shipper Ltd");
  EXPECT_EQ(legs[0].codAmounts, std::vector<double>{40});
  // return: service restored, parties swapped, no C.O.D., no dangerous goods
  EXPECT_EQ(legs[1].RS, 1);
  EXPECT_EQ(legs[1].rele_date, 46000);
  EXPECT_EQ(legs[1].shipper, "Receiver Inc");
  EXPECT_EQ(legs[1].shipTo, "Shipper Ltd");
  EXPECT_EQ(legs[1].shipToPostal, "K1A 0B1");
  EXPECT_EQ(legs[1].codAmounts, std::vector<double>{0});
  EXPECT_EQ(legs[1].dgCounts, std::vector<int>{0});
  EXPECT_NE(legs[0].shipmentid, legs[1].shipmentid);
  EXPECT_NE(legs[0].trackNos, legs[1].trackNos);
}

TEST_F(CompleteTest, ReturnPairWithoutAutoPrintIsOnlyItsOutboundLeg) {
  order->ReturnPair = true;
  Shipment().RS = 1;
  order->CompleteShipment();
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0].RS, 0);
  EXPECT_EQ(legs[0].err_stat, "I");
  EXPECT_EQ(processed, 1);
}

TEST_F(CompleteTest, ReturnLegAfterAFailedOutboundLegIsNotMarkedAsError) {
  order->AutoPrint = true;
  order->ReturnPair = true;
  Shipment().RS = 1;
  validationFailures = 1;  // the outbound leg only
  order->CompleteShipment();
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[0].err_stat, "E");
  EXPECT_EQ(legs[1].err_stat, "");
  EXPECT_EQ(legs[1].err_code, "");
  EXPECT_TRUE(legs[1].numberedFully);
  EXPECT_EQ(processed, 2);
  EXPECT_EQ(errors, 1);
}

TEST_F(CompleteTest, ReturnLegOfAPrintedOutboundLegGetsNoOutboundTrackingNumbers) {
  order->AutoPrint = true;
  order->ReturnPair = true;
  order->PrintToSuspend = false;
  Shipment().RS = 1;
  validationFailures = 0;
  // the return leg breaks a rule: saved as an error with ids only
  int call = 0;
  OrderCompletionSteps().ValidateParcel = [&call](TShipment &, TRuleMessages &m) {
    if (call++ == 1) m.Messages.push_back("Return not allowed");
  };
  order->CompleteShipment();
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_FALSE(legs[0].trackNos.front().empty());
  EXPECT_EQ(legs[1].err_stat, "E");
  EXPECT_EQ(legs[1].trackNos, std::vector<std::string>{""});
}

// ---- print step -----------------------------------------------------------------

TEST_F(CompleteTest, PrintStepChoosesTheLabelRoutine) {
  struct Case {
    uint8_t carrier, rs, rlx;
    const char *shipTo;
    std::optional<TPrintRequest::Kind> kind;
    bool invoice, skipCODTag, skipCC;
  } cases[] = {
      {0, 0, 0, "CA", TPrintRequest::Kind::Shipment, false, false, false},
      {0, 0, 0, "US", TPrintRequest::Kind::Shipment, true, true, false},
      {0, 0, 1, "US", TPrintRequest::Kind::ConsolidationChild, true, false, false},
      {2, 0, 0, "US", TPrintRequest::Kind::FreightShipment, true, false, true},
      {0, 2, 0, "CA", std::nullopt, false, false, false},  // electronic return label: nothing printed
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.carrier) + "/" + std::to_string(c.rs) + "/" + std::to_string(c.rlx));
    prints.clear();
    NewOrder();
    order->AutoPrint = true;
    Shipment().CARRIER = c.carrier;
    Shipment().RS = c.rs;
    Shipment().RLX = c.rlx;
    Shipment().ShipToParty.Country = c.shipTo;
    order->CompleteShipment();
    if (!c.kind) {
      EXPECT_TRUE(prints.empty());
      continue;
    }
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].What, *c.kind);
    EXPECT_EQ(prints[0].PrintInvoice, c.invoice);
    EXPECT_EQ(prints[0].SkipCODTag, c.skipCODTag);
    EXPECT_EQ(prints[0].SkipKeyEntryForCC, c.skipCC);
    EXPECT_EQ(prints[0].InvoiceCopies, c.invoice ? 1 : 0);  // "Invoice Copies" defaults to 1
  }
}

}  // namespace
