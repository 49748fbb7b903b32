#pragma once
// The carrier's rules for a shipment of its own small-package service, run
// after the shipment is completed, given its service and rated, and before it
// is numbered and saved. Every rule runs and adds its message and code to
// Errors; callers keep the first message. Each answers true when it added an
// error during this call (lists that already hold entries get them appended).
#include <string_view>

#include "rules/rule_settings.h"
#include "rules/validation_errors.h"

class TShipment;

// The main rules: destination, addresses, packages, services, returns,
// billing and payers, options, consolidated clearance, Tradequill, dangerous
// goods and special handling. Derives the province of Canadian parties from
// their postal codes and may load the importer of record: both stay in the
// shipment.
bool Validate(TShipment &Shipment, ValidationErrors &Errors);
// The further rules, run only when Validate found nothing: sold-to (copied
// from the ship-to when entirely blank; the copy stays), shipper id, ISC
// types, the commercial invoice, multiple pieces, return dates, declared
// values and C.O.D.
bool ValidateMore(TShipment &Shipment, ValidationErrors &Errors);
// The ship-to postal code found in the carrier's postal or ZIP table; adds to
// Messages alone.
bool ValidateShipToPostal(TShipment &Shipment, ValidationErrors &Errors);
// A goods description too vague for customs.
bool IsVagueDescription(const TShipment &Shipment, std::string_view Country, std::string_view Description,
                        bool AllowEmpty);
bool IsVagueDescription(const TShipment &Shipment, std::string_view Country, std::string_view Description,
                        bool AllowEmpty, const RuleSettings &Settings);
