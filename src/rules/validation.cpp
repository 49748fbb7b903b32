#include "rules/validation.h"

#include "rules/rule_groups.h"

bool Validate(TShipment &Shipment, ValidationErrors &Errors) {
  const size_t before = Errors.Count();
  const RuleSettings settings = CurrentRuleSettings();
  RuleContext c(Shipment, settings, Errors);
  CheckParcelRules(c);
  CheckBillingRules(c);
  CheckDangerousGoodsRules(c);
  return Errors.Count() > before;
}
