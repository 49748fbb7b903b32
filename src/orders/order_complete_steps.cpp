/*
 * Builds the table of functions through which an order's completion reaches rating, rules,
 * numbering, saving and printing. Each entry adapts a free function to the signature the
 * completion calls, fixing arguments such as the table names and turning validation results into
 * message lists. The whole program shares one table, built on first use and handed out by
 * reference, so an entry replaced there takes effect for later calls.
 */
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
  // exchange returns the previous value, so only the first caller logs, even when several threads
  // arrive together.
  if (!said.exchange(true))
    platform::LogWarning(std::string("Not in this build, orders are completed without it: ") + step);
}

// Each place that uses the macro gets its own lambda and therefore its own static flag, so one
// missing step does not silence the warning of another.
#define ORDERS_NOT_IN_BUILD(step)          \
  [] {                                     \
    static std::atomic<bool> said{false};  \
    NotInBuild(said, step);                \
  }()

// The messages and codes of one validation, after those already found.
void AppendFound(const ValidationErrors &errors, TRuleMessages &found) {
  // Null lists add nothing, and the two are appended separately: a validation with messages but no
  // codes lengthens Messages alone.
  if (errors.Messages) found.Messages.insert(found.Messages.end(), errors.Messages->begin(), errors.Messages->end());
  if (errors.Codes) found.Codes.insert(found.Codes.end(), errors.Codes->begin(), errors.Codes->end());
}

}  // namespace

// Each call returns a fresh table, so assigning the result to OrderCompletionSteps() puts the
// program's own functions back.
TOrderCompletionSteps ProgramCompletionSteps() {
  TOrderCompletionSteps s;
  s.ResolveBilling = [](TShipment &sh) { ::ResolveBilling(sh); };
  s.SelectAvailableService = [](TShipment &sh) { ::SelectAvailableService(sh); };
  s.ShipperUsesElectronicInvoice = [](std::string_view id, bool useMain) {
    return ::ShipperUsesElectronicInvoice(id, useMain);
  };
  s.CountryAllowsEInvoice = [](std::string_view country) { return ::CountryAllowsEInvoice(country); };
  s.RateShipment = [](TShipment &sh) { ::RateShipment(sh); };
  s.CalcWeights = [](TShipment &sh) { ::CalcWeights(sh); };
  s.RateUSShipment = [](TShipment &sh, TServiceSlot slot) { ::RateCrossBorderParcel(sh, slot); };
  s.RateLTLShipment = [](TShipment &sh) { ::RateFreightShipment(sh); };
  // The further rules only when the main ones found nothing.
  s.ValidateParcel = [](TShipment &sh, TRuleMessages &found) {
    ValidationErrors errors;
    if (!::Validate(sh, errors)) ::ValidateMore(sh, errors);
    AppendFound(errors, found);
  };
  s.ValidateCrossBorder = [](TShipment &sh, TRuleMessages &found, bool autoPrint) {
    // Proposed before the rules run, so that they check the shipment with its number; SaveLeg
    // records it through CommitPRONumber only for a leg saved as Printed.
    ProposePRONumber(sh);
    ValidationErrors errors;
    ValidateNACBShipment(sh, errors, autoPrint);
    AppendFound(errors, found);
  };
  s.NextShipmentID = [](std::string *error) { return ::NextShipmentID(error); };
  // NumberIdsOnly passes onlyIds as true for error and imported legs; the Printed way passes
  // false.
  s.AssignNumbers = [](TShipment &sh, bool onlyIds, std::string *error) {
    return ::AssignNumbers(sh, onlyIds, sh, -1, error);
  };
  // Used for Printed and ImportedCOD legs; Error and Imported legs go through
  // SaveOverwritingByReference with the same four tables.
  s.SaveShipment = [](TShipment &sh, std::string_view dir) {
    return ::SaveShipment(sh, dir, "SHIPMENT", "PACKAGE", "DANGER", "INVOICE");
  };
  s.SaveOverwritingByReference = [](TShipment &sh, std::string_view dir) {
    return ::SaveOverwritingByReference(sh, dir, "SHIPMENT", "PACKAGE", "DANGER", "INVOICE");
  };
  s.CommitPRONumber = [](TShipment &sh, std::string *error) { return ::CommitPRONumber(sh, true, error); };
  // The request is dropped after the one warning, so PrintShipment runs to its end without
  // anything being printed.
  s.Print = [](const TPrintRequest &) { ORDERS_NOT_IN_BUILD("The print dispatcher"); };
  s.DGDocumentType = [](std::string_view origin, std::string_view destination, std::string_view service) {
    // The braces make the compiler reject a result type that might not fit into int32_t.
    return int32_t{::DGDocumentType(origin, destination, service)};
  };
  s.AfterShipmentSaved = [](std::string_view ship, std::string_view pack, int32_t id, int64_t trackOutFrom) {
    ::AfterShipmentSaved(ship, pack, id, trackOutFrom);
  };
  s.ValidateShipToPostal = [](TShipment &sh, TRuleMessages &found) {
    ValidationErrors errors;
    const bool added = ::ValidateShipToPostal(sh, errors);
    AppendFound(errors, found);
    // The unit's own answer is returned rather than a look at found, which may already hold
    // messages from earlier checks.
    return added;
  };
  return s;
}

TOrderCompletionSteps &OrderCompletionSteps() {
  // Initialised once, on the first call; PrepareLeg and SaveLeg take this reference anew on each
  // run, so replacements must be made before a leg starts.
  static TOrderCompletionSteps steps = ProgramCompletionSteps();
  return steps;
}
