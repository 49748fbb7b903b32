#include "orders/order_complete_steps.h"

#include <atomic>
#include <string>

#include "config/shipper_info.h"
#include "orders/after_save_updates.h"
#include "platform/log.h"
#include "rating/importer_rating.h"
#include "rating/local_rating.h"
#include "rating/service_selection.h"
#include "rating/weights.h"
#include "shipments/dg_document_type.h"
#include "shipments/numbering.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence.h"

namespace {

// A step whose unit is not in this build: said once per run, then silent.
void NotInBuild(std::atomic<bool> &said, const char *step) {
  if (!said.exchange(true))
    platform::LogWarning(std::string("Not in this build, orders are completed without it: ") + step);
}

#define ORDERS_NOT_IN_BUILD(step)          \
  [] {                                     \
    static std::atomic<bool> said{false};  \
    NotInBuild(said, step);                \
  }()

}  // namespace

TOrderCompletionSteps ProgramCompletionSteps() {
  TOrderCompletionSteps s;
  s.ResolveBilling = [](TShipment &sh) { ::ResolveBilling(sh); };
  s.SelectAvailableService = [](TShipment &sh) { ::SelectAvailableService(sh); };
  s.ShipperUsesElectronicInvoice = [](std::string_view id, bool useMain) {
    return ::ShipperUsesElectronicInvoice(id, useMain);
  };
  // Without the country rules no destination is known to take electronic
  // invoices, so none is claimed.
  s.CountryAllowsEInvoice = [](std::string_view) {
    ORDERS_NOT_IN_BUILD("The electronic-invoice country check");
    return false;
  };
  s.RateShipment = [](TShipment &sh) { ::RateShipment(sh); };
  s.CalcWeights = [](TShipment &sh) { ::CalcWeights(sh); };
  s.RateUSShipment = [](TShipment &sh, TServiceSlot slot) { ::RateCrossBorderParcel(sh, slot); };
  s.RateLTLShipment = [](TShipment &sh) { ::RateFreightShipment(sh); };
  s.ValidateParcel = [](TShipment &, TRuleMessages &) { ORDERS_NOT_IN_BUILD("Parcel validation"); };
  s.ValidateCrossBorder = [](TShipment &, TRuleMessages &, bool) {
    ORDERS_NOT_IN_BUILD("Cross-border validation");
  };
  s.NextShipmentID = [](std::string *error) { return ::NextShipmentID(error); };
  s.AssignNumbers = [](TShipment &sh, bool onlyIds, std::string *error) {
    return ::AssignNumbers(sh, onlyIds, sh, -1, error);
  };
  s.SaveShipment = [](TShipment &sh, std::string_view dir) {
    return ::SaveShipment(sh, dir, "SHIPMENT", "PACKAGE", "DANGER", "INVOICE");
  };
  s.SaveOverwritingByReference = [](TShipment &sh, std::string_view dir) {
    return ::SaveOverwritingByReference(sh, dir, "SHIPMENT", "PACKAGE", "DANGER", "INVOICE");
  };
  s.CommitPRONumber = [](TShipment &) { ORDERS_NOT_IN_BUILD("Freight PRO numbering"); };
  s.Print = [](const TPrintRequest &) { ORDERS_NOT_IN_BUILD("The print dispatcher"); };
  s.DGDocumentType = [](std::string_view origin, std::string_view destination, std::string_view service) {
    return int32_t{::DGDocumentType(origin, destination, service)};
  };
  s.AfterShipmentSaved = [](std::string_view ship, std::string_view pack, int32_t id) {
    ::AfterShipmentSaved(ship, pack, id);
  };
  s.ValidateShipToPostal = [](TShipment &, TRuleMessages &) {
    ORDERS_NOT_IN_BUILD("The ship-to postal check");
    return false;
  };
  return s;
}

TOrderCompletionSteps &OrderCompletionSteps() {
  static TOrderCompletionSteps steps = ProgramCompletionSteps();
  return steps;
}
