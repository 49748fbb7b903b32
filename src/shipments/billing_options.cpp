/*
 * Settles who pays on a shipment and translates order billing codes into host codes.
 * DeriveBillFlags rewrites the shipment's option and payer codes, and TranslateBillOption only
 * reads them, so the flags should be derived before "P/P" or "TPB" is translated.
 */
#include "shipments/billing_options.h"

#include "config/shipping_terms.h"
#include "shipments/consolidation.h"
#include "shipments/shipment.h"

void DeriveBillFlags(TShipment &Shipment) {
  // NormalizeBillOption updates both payer codes through these wider temporaries, which are then
  // narrowed back into the shipment.
  int32_t freight = Shipment.BILL_FRT;
  int32_t duties = Shipment.BILL_DT;
  Shipment.bill_opt = NormalizeBillOption(static_cast<uint8_t>(Shipment.CARRIER & 0xFF), Shipment.ShipToParty.Country,
                                          Shipment.bill_opt, freight, duties);
  Shipment.BILL_FRT = static_cast<uint8_t>(freight);
  Shipment.BILL_DT = static_cast<uint8_t>(duties);
}

namespace {

std::string TranslatePrepaid(const TShipment &s, bool international, const std::string &sh, const std::string &st,
                             const std::string &bt) {
  if (s.RS == 0 || !international) return "PRE";
  // Across confederations with both payers 1, the bill-to country decides: the shipper's gives
  // "SDT", the ship-to's "COL", a third country "".
  if (s.BILL_FRT == 1 && s.BILL_DT == 1 && !SameCustomsConfederation(sh, st)) {
    if (bt == sh) return "SDT";
    if (bt == st) return "COL";
  }
  return {};
}

std::string TranslateThirdParty(const TShipment &s, bool international, const std::string &sh, const std::string &st,
                                const std::string &bt) {
  const int frt = s.BILL_FRT;
  const int dt = s.BILL_DT;
  if (!international) {
    // With shipper and bill-to both in CA the answer is "TPB"; with the bill-to in US instead it
    // is "PRE" when RS is nonzero and "" otherwise.
    if ((sh == "CA" && bt == "CA") || (sh == "US" && bt == "US")) return "TPB";
    return s.RS != 0 ? "PRE" : "";
  }
  // The only case where freight payer 3 with duties payer 0 gets a code on an international lane.
  if (s.RS != 0 && frt == 3 && dt == 0 && SameCustomsConfederation(sh, st) && SameCustomsConfederation(sh, bt))
    return bt == st ? "COL" : "PRE";
  if (frt == 3 && (dt == 1 || dt == 2)) return "PRE";
  if (dt == 3 && (frt == 1 || frt == 2)) return "PRE";
  if (frt == 3 && dt == 3) {
    // Different accounts for freight and duties give "PRE"; only a shared account goes on to the
    // country test.
    if (s.BillToParty.Account != s.DutyPayerParty.Account) return "PRE";
    return bt == st ? "COL" : "SDT";
  }
  return {};
}

}  // namespace

std::string TranslateBillOption(const TShipment &Shipment, std::string_view Code) {
  const std::string &sh = Shipment.ShipperParty.Country;
  const std::string &st = Shipment.ShipToParty.Country;
  const std::string &bt = Shipment.BillToParty.Country;
  const bool international = sh != st;
  if (Code == "P/P") return TranslatePrepaid(Shipment, international, sh, st, bt);
  if (Code == "F/C") return "COL";
  if (Code == "F/D") return "SDT";
  if (Code == "SDV") return "DDP";
  if (Code == "TPB") return TranslateThirdParty(Shipment, international, sh, st, bt);
  return {};
}
