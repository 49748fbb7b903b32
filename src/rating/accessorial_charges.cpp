// The accessorial total: one row per step, summed in the row order.
#include <algorithm>
#include <string>

#include "config/settings.h"
#include "platform/utility.h"
#include "rating/accessorial_charges.h"
#include "rating/charge_codes.h"
#include "rating/weights.h"
#include "shipments/shipment.h"

namespace {

// Holds references and views into the arguments of ComputeAccessorialCharges, so it must not
// outlive that call.
struct TChargeContext {
  const TShipment &Shipment;
  DATA4 Table;
  std::string_view ShipTo;  // the ship-to country
  TServiceSlot Slot;
  const TOSRate &LargePackage;
  // Taken from the settings shipper and the ship-to country. Some steps below look at the
  // shipment's own shipper instead, and the two may differ.
  bool DomesticCanada;
  bool FromCanada;  // the settings shipper is in Canada

  double Charge(std::string_view code) const { return ChargeByCode(Table, code); }
  template <class Pred>
  int CountPackages(Pred pred) const {
    return static_cast<int>(std::count_if(Shipment.Packages.begin(), Shipment.Packages.end(),
                                          [&](const auto &p) { return pred(*p); }));
  }
};

// Slots count from 1 to 5, and a party with notification disabled has none, whatever its slots
// say.
bool AnyNotifySlot(const TShipperInfo &party, bool (*on)(const TShipperInfo &, int)) {
  if (!party.NotifyEnabled) return false;
  for (int slot = 1; slot <= 5; ++slot)
    if (on(party, slot)) return true;
  return false;
}

// Also true for a ship-to of "CA" when the settings shipper is outside Canada, because that is not
// a domestic Canadian lane.
bool NotOnTheAmericanLanes(const TChargeContext &c) {
  return !c.DomesticCanada && c.ShipTo != "US" && c.ShipTo != "MX" && c.ShipTo != "PR";
}

// A simple step: a code charged a number of times (0: not charged).
struct TCountedStep {
  const char *Code;
  // Returns how often the code is charged: 0 or 1 for a flag, or a package count.
  int (*Times)(const TChargeContext &);
};

// The simple steps are split in two tables because the oversize, delivery confirmation and C.O.D.
// charges are added between them.
const TCountedStep kSteps1To2[] = {
    {"KVT1", [](const TChargeContext &c) {
       // Charged once per shipment, however many slots are on.
       return int{AnyNotifySlot(c.Shipment.ShipToParty, [](const TShipperInfo &p, int s) { return p.NotifyShip[s]; })};
     }},
    {"KVT2", [](const TChargeContext &c) {
       // A slot with exception or delivery notice is enough, and having both still charges the
       // code once.
       return int{AnyNotifySlot(c.Shipment.ShipToParty, [](const TShipperInfo &p, int s) {
         return p.NotifyException[s] || p.NotifyDelivery[s];
       })};
     }},
};

// Shipment flags charge once, while Saturday delivery multiplies by pkg_count and the package
// flags by the packages that carry them. An oversize package is left out of ADD_HAND, as
// OversizeCharges already bills it.
const TCountedStep kSteps6To16[] = {
    {"EXP_COD", [](const TChargeContext &c) { return int{c.Shipment.x_cod_amt > 0}; }},
    {"SAT_DELV", [](const TChargeContext &c) { return c.Shipment.sat_delv ? c.Shipment.pkg_count : 0; }},
    {"ADD_HAND",
     [](const TChargeContext &c) { return c.CountPackages([](const TPackage &p) { return p.ADD_HAND && !p.OVER_SIZE; }); }},
    {"VCD", [](const TChargeContext &c) { return int{c.Shipment.VRBL_CONF}; }},
    {"DRY_ICE", [](const TChargeContext &c) { return c.CountPackages([](const TPackage &p) { return p.DRY_ICE; }); }},
    {"QUILLANCE", [](const TChargeContext &c) { return c.CountPackages([](const TPackage &p) { return p.QUILLANCE; }); }},
    {"VIGILON", [](const TChargeContext &c) { return int{c.Shipment.VIGILON}; }},
    {"F/C", [](const TChargeContext &c) { return int{c.DomesticCanada && c.Shipment.bill_opt == "COL"}; }},
    {"TPB", [](const TChargeContext &c) { return int{c.DomesticCanada && c.Shipment.bill_opt == "TPB"}; }},
    {"SDV", [](const TChargeContext &c) { return int{NotOnTheAmericanLanes(c) && c.Shipment.bill_opt == "DDP"}; }},
    {"F/D", [](const TChargeContext &c) {
       const TShipment &s = c.Shipment;
       // SDV and F/D exclude each other through bill_opt. For a ship-to of "DE", "DDP" charges
       // SDV; another option charges F/D only if BILL_DT is 1 or 3 and the duty payer's country is
       // not "DE".
       return int{NotOnTheAmericanLanes(c) && s.bill_opt != "DDP" && (s.BILL_DT == 1 || s.BILL_DT == 3) &&
                  s.DutyPayerParty.Country != c.ShipTo};
     }},
};

double SumSteps(const TChargeContext &c, const TCountedStep *begin, const TCountedStep *end) {
  double total = 0;
  for (const TCountedStep *step = begin; step != end; ++step) {
    const int times = step->Times(c);
    // A step that does not apply is skipped before its charge is looked up.
    if (times > 0) total += c.Charge(step->Code) * times;
  }
  return total;
}

double OversizeCharges(const TChargeContext &c) {
  // The rate comes from the LargePackage argument, not from the charge table.
  return c.LargePackage.LargeCharge * c.CountPackages([](const TPackage &p) { return p.OVER_SIZE; });
}

// Delivery confirmations: per package inside Canada; from Canada to elsewhere
// the highest kind once.
double DeliveryConfirmations(const TChargeContext &c) {
  static const char *const kCodes[] = {"DC", "DC-SR", "DC-ASR"};
  // Shipments from outside Canada pay nothing here.
  if (!c.DomesticCanada && !(c.FromCanada && c.ShipTo != "CA")) return 0;
  double sum = 0, highest = 0;
  for (const auto &p : c.Shipment.Packages) {
    const uint8_t kind = p->EffectiveDelConfKind();
    // Kinds 1 to 3 map to indexes 0 to 2; any other kind costs nothing and never reaches the
    // array.
    const double charge = kind >= 1 && kind <= 3 ? c.Charge(kCodes[kind - 1]) : 0;
    sum += charge;
    highest = std::max(highest, charge);
  }
  // Packages charged 2, 3 and 3 cost 8 inside Canada, but 3 when sent abroad.
  return c.DomesticCanada ? sum : highest;
}

double CodCharges(const TChargeContext &c) {
  const int count = c.CountPackages([](const TPackage &p) { return p.COD_AMT > 0; });
  if (count == 0) return 0;
  // The lane is judged by the shipment's own shipper, and the chosen code is then charged for each
  // package with a C.O.D. amount.
  const bool toUS = c.Shipment.ShipperParty.Country == "CA" && c.ShipTo == "US";
  return c.Charge(toUS ? "US_COD" : "COD") * count;
}

double ReturnServiceFee(const TChargeContext &c) {
  static const char *const kCodes[] = {"PRL", "ERL", "P&M", "RS1", "OCT"};
  const uint8_t rs = c.Shipment.RS;
  // RS is one-based: 1 charges "PRL" and 3 charges "P&M". Zero and values above 5 charge nothing.
  return rs >= 1 && rs <= 5 ? c.Charge(kCodes[rs - 1]) : 0;
}

// The dangerous-goods code of one reference; "" for no charge.
std::string DangerousGoodsCode(std::string_view regSet, bool domestic, std::string_view shipTo,
                               std::string_view hazardClass) {
  // IATA has a code for every destination, while other sets have one only within the country or to
  // the US. The rest return early, so the class 9 suffix is never put on an empty code.
  std::string code;
  if (regSet == "IATA")
    code = domestic ? "DDG-IATA" : "IDG-IATA";
  else if (domestic)
    code = "DOM-TDG";
  else if (shipTo == "US")
    code = "CB-TDG";
  else
    return "";
  // Domestic IATA goods of class 9 become "DDG-IATA-9".
  return util::Trim(hazardClass) == "9" ? code + "-9" : code;
}

// Each package pays its highest code; the sum is raised to "DG_MIN".
double DangerousGoodsCharges(const TChargeContext &c) {
  const TShipment &s = c.Shipment;
  if (!s.IDG || s.ShipperParty.Country != "CA") return 0;
  // One regulation set is read for the whole shipment and applied to the references of all its
  // packages.
  const std::string regSet = util::Trim(s.FirstDGRegulationSet());
  if (regSet != "IATA" && regSet != "TDG") return 0;
  // The shipper is known to be in "CA" by now, so this means a ship-to of "CA".
  const bool domestic = s.ShipperParty.Country == c.ShipTo;
  double total = 0;
  for (const auto &p : s.Packages) {
    double highest = 0;
    for (const TIDGReference &dg : p->DangerousGoods) {
      const std::string code = DangerousGoodsCode(regSet, domestic, c.ShipTo, dg.HAZ_CL_NO);
      if (!code.empty()) highest = std::max(highest, c.Charge(code));
    }
    total += highest;
  }
  // Packages with references at 10 and 15, and at 8, give 15 + 8 = 23; a minimum of 30 raises that
  // to 30. A total of 0 stays 0, so the minimum is not charged when no code applied.
  if (total > 0) total = std::max(total, c.Charge("DG_MIN"));
  return total;
}

double ResidentialCharge(const TChargeContext &c) {
  if (!c.Shipment.RES_IND) return 0;
  // The origin alone picks the code; a residential delivery from any other country adds nothing.
  const std::string &origin = c.Shipment.ShipperParty.Country;
  if (origin == "CA") return c.Charge("RES_CA");
  if (origin == "US") return c.Charge("RES_US");
  return 0;
}

double CarbonCharges(const TChargeContext &c) {
  if (!c.Shipment.CARBON) return 0;
  // One charge for the lane and service slot, multiplied by the shipment's package count.
  return CarbonCharge(c.Table, c.Slot, c.Shipment.ShipperParty.Country, c.ShipTo) * c.Shipment.pkg_count;
}

}  // namespace

void ComputeAccessorialCharges(const TShipment &Shipment, DATA4 ChargeTable, double &AccessorialTotal,
                               double &DeclaredValue, std::string_view ShipToCountry, TServiceSlot Slot,
                               const TOSRate &LargePackage) {
  // Reads the settings object directly, so it and its ShipperInfo must exist before this is
  // called.
  const bool fromCanada = SystemSettings->ShipperInfo->Country == "CA";
  const TChargeContext c{Shipment, ChargeTable, ShipToCountry, Slot, LargePackage,
                         fromCanada && ShipToCountry == "CA", fromCanada};
  // Returned through its own output and not added to AccessorialTotal; a caller wanting both must
  // add them.
  DeclaredValue = DeclaredValueCharge(Shipment, ChargeTable, ShipToCountry, Slot);

  // The order of the additions follows the step numbers. Since doubles are summed, moving a step
  // could change the last digits of the total.
  double total = SumSteps(c, std::begin(kSteps1To2), std::end(kSteps1To2));
  total += OversizeCharges(c);
  total += DeliveryConfirmations(c);
  total += CodCharges(c);
  total += SumSteps(c, std::begin(kSteps6To16), std::end(kSteps6To16));
  total += ReturnServiceFee(c);
  total += DangerousGoodsCharges(c);
  total += ResidentialCharge(c);
  total += CarbonCharges(c);
  AccessorialTotal = total;
}
