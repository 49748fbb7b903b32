#pragma once
// The billing option of a shipment and its payer codes.
#include <string>
#include <string_view>

class TShipment;

// bill_opt, BILL_FRT and BILL_DT from the normalised bill option (CARRIER's
// low byte, the ship-to country and bill_opt).
void DeriveBillFlags(TShipment &Shipment);

// An order billing code ("P/P", "F/C", "F/D", "SDV", "TPB") as the host's code
// for this shipment's lane, payers and parties; "" when no rule applies.
std::string TranslateBillOption(const TShipment &Shipment, std::string_view Code);
