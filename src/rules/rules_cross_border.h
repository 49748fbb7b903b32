#pragma once
// The carrier's rules for a shipment of any courier code but 0: a Velmarch
// cross-border parcel (1), LTL freight (2) or another courier (3 and up). The
// callers propose a PRO number first (ProposePRONumber) and keep the first
// message only. Every rule runs; the invoice-line and package loops stop at
// their first error. The last rule is the PRO-number check.
#include <string_view>

#include "config/services.h"

class TShipment;
class ValidationErrors;

// True when it added an error. A blank sold-to party may be replaced by the
// ship-to party and serv_zone is set; both stay in the shipment. AutoPrint is
// the caller's option, which the rules do not read.
bool ValidateNACBShipment(TShipment &Shipment, ValidationErrors &Errors, bool AutoPrint);

// Saturday delivery: never with hundredweight service; otherwise only to the
// United States (or Puerto Rico) by slot 0 or 1.
bool SaturdayDeliveryAllowed(const TShipment &Shipment, std::string_view Country, TServiceSlot Slot);
