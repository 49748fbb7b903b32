#pragma once
// The freight-shipper table NRV (tag SHIPPER_ID) of a directory: the freight
// account, address and freight class of a shipper id. Each call opens and
// closes the table; a missing table or row gives an empty party or account.
#include <string>
#include <string_view>

class TShipperInfo;

// Clears the party, then fills it from the NRV row whose SHIPPER_ID is exactly
// the id (none for an empty id). FreightClass is 0 when the table has no CLASS.
void LoadFreightShipper(std::string_view Directory, std::string_view ShipperId, TShipperInfo &Party);

// NRV_ACCTNO of the shipper id; "" when there is none. Width (when given)
// := the characters the column holds (0 when the table does not open).
std::string FreightAccountNumber(std::string_view Directory, std::string_view ShipperId, int *Width = nullptr);
