#include "orders/order_complete_steps.h"

#include <atomic>
#include <string>

#include "config/shipper_info.h"
#include "platform/log.h"
#include "rating/importer_rating.h"
#include "rating/service_selection.h"
#include "rating/weights.h"
#include "rules/pro_numbers.h"
#include "rules/rule_lookups.h"
#include "rules/rules_cross_border.h"
#include "rules/validation.h"
#include "rules/validation_errors.h"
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

// The rules' lists as the completion keeps them.
void TakeMessages(const ValidationErrors &errors, TRuleMessages &found) {
  if (errors.Messages) found.Messages = *errors.Messages;
  if (errors.Codes) found.Codes = *errors.Codes;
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
  s.CountryAllowsEInvoice = [](std::string_view country) { return ::CountryAllowsEInvoice(country); };
  s.RateShipment = [](TShipment &) { ORDERS_NOT_IN_BUILD("Local rating"); };
  s.CalcWeights = [](TShipment &sh) { ::CalcWeights(sh); };
  s.RateUSShipment = [](TShipment &sh, TServiceSlot slot) { ::RateCrossBorderParcel(sh, slot); };
  s.RateLTLShipment = [](TShipment &sh) { ::RateFreightShipment(sh); };
  // The further rules only when the main ones found nothing.
  s.ValidateParcel = [](TShipment &sh, TRuleMessages &found) {
    ValidationErrors errors;
    if (!::Validate(sh, errors)) ::ValidateMore(sh, errors);
    TakeMessages(errors, found);
  };
  s.ValidateCrossBorder = [](TShipment &sh, TRuleMessages &found, bool autoPrint) {
    ProposePRONumber(sh);
    ValidationErrors errors;
    ValidateNACBShipment(sh, errors, autoPrint);
    TakeMessages(errors, found);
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
  s.CommitPRONumber = [](TShipment &sh, std::string *error) { return ::CommitPRONumber(sh, true, error); };
  s.Print = [](const TPrintRequest &) { ORDERS_NOT_IN_BUILD("The print dispatcher"); };
  s.DGDocumentType = [](std::string_view origin, std::string_view destination, std::string_view service) {
    return int32_t{::DGDocumentType(origin, destination, service)};
  };
  s.AfterShipmentSaved = [](std::string_view, std::string_view, int32_t) {
    ORDERS_NOT_IN_BUILD("The after-save updates");
  };
  return s;
}

TOrderCompletionSteps &OrderCompletionSteps() {
  static TOrderCompletionSteps steps = ProgramCompletionSteps();
  return steps;
}
