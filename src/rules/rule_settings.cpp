/*
 * Copies the settings the rules need out of the global settings object into a RuleSettings value,
 * which the caller then owns and later changes to the settings don't touch.
 */
#include "rules/rule_settings.h"

#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/utility.h"

RuleSettings CurrentRuleSettings() {
  RuleSettings r;
  TSystemSettings *s = SystemSettings;
  // Without settings the struct's defaults stand, so both invoice captures stay on.
  if (!s) return r;
  constexpr const char *kSys = "System Settings";
  r.Language = s->Str(kSys, "Language");
  r.SystemDir = s->SystemDir;
  r.RatingDir = s->RatingDir;
  r.DataDir = s->DataDir;
  r.MultiShipperDir = s->MultiShipperDir;
  r.Metric = s->Units == 1;
  r.Reseller = s->Bool(kSys, "Reseller");
  r.MultiShipper = s->Bool(kSys, "MultiShipper");
  r.Mode = s->Int(kSys, "Mode");
  r.ValidateResellerReference = s->Bool(kSys, "Validate Reseller Reference");
  r.QORRetail = s->Bool(kSys, "QORRetail");
  r.VelmarchNB = s->Bool(kSys, "VelmarchNB");
  r.CaptureInvoice = s->Bool("Invoice", "CaptureInvoice");
  r.CaptureNACBInvoice = s->Bool("Invoice", "CaptureNACBInvoice");
  r.CseCcInvoiceCapture = s->Bool("CSE / CC", "Invoice Capture");
  r.StandardUSDirect = s->Bool("Rating Options", "Standard US Direct");
  r.LookupSoldTo = s->Bool("RLX", "Lookup Sold To");
  r.RSTemporary = s->RSTemporary;
  r.RSTemporaryLevel = s->Int(kSys, "RS Temporary Level");
  // A missing reference keeps its default name and stays not required; one that exists replaces
  // the name even with a blank.
  for (size_t i = 0; i < r.ReferenceName.size(); ++i) {
    TReference *ref = s->References[i].get();
    if (!ref) continue;
    r.ReferenceRequired[i] = ref->Required.GetValue();
    r.ReferenceName[i] = util::Trim(ref->Name.GetValue());
  }
  // Without a shipper record the country stays empty.
  if (s->ShipperInfo) r.OwnShipperCountry = s->ShipperInfo->Country;
  return r;
}
