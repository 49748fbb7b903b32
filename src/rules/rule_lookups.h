#pragma once
// Read-only lookups of the carrier's reference tables for the shipping rules:
// what a destination country accepts, dangerous-goods approvals, exempt
// chemicals, couriers and ISC types. Each call opens its table, seeks on its
// tag where it has one, and closes it; nothing is cached or written. A missing
// table, row or optional column answers false or empty unless said otherwise.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// COUNTRY of the rating directory, tag CODE.
bool CountryAllowsTerm(std::string_view Country, std::string_view Term);  // F/C, COL, F/D, SDT, SDV, DDP
// CUR_CODE, or with Tradequill set the TRDQ_VALID text.
std::string GetCountryCurrency(std::string_view Country, bool Tradequill);
bool CountryAllowsThirdParty(std::string_view Country);
bool CountryAllowsReturnService(std::string_view Country, int ReturnKind);  // kinds 1..5
bool CountryAllowsEInvoice(std::string_view Country);
bool CountryHasCarbonCharge(std::string_view Country);
bool CountryAllowsDeliveryConfirmation(std::string_view Country);
// A country the carrier delivers to (VALID_DEST).
bool IsValidDestination(std::string_view Country);
// A destination of the express freight service (ef_country of the rating directory).
bool IsExpressFreightDestination(std::string_view Country);
bool CountryAllowsDryIce(std::string_view Country);
// The country's IATA code, the country itself when COUNTRY lacks it.
std::string IATACodeOf(std::string_view Country);

// DGAPPROV of the data directory, tag IATA: whether the code is approved, and
// whether it refuses dangerous goods other than lithium batteries.
bool FindDGApproval(std::string_view IATACode, bool &LithiumOnly);

// True unless the chemical table lists the reference with this hazard class
// and packing group as not exempt.
bool IsExemptChemical(std::string_view TablePath, std::string_view ReferenceNo, std::string_view HazardClass,
                      std::string_view PackingGroup);
// DESC of the courier's row in COURIERS of the system directory; couriers
// from 3 on are the country's rows counted in table order.
std::string CourierDescription(int32_t Courier, std::string_view Country);
// catname of the code in ISCTYPES of the data directory; the last row wins.
std::string ISCTypeName(std::string_view Code);

// SHIPPER of the multi-shipper directory, tag SHIPPER_ID.
bool ShipperIdExists(std::string_view ShipperId);
// SH_COUNTRY of the shipper's row; "" when not found.
std::string ShipperRowCountry(std::string_view ShipperId);

// The ISC codes of Types (two characters each) that iscdest refuses for the
// destination key; a code that is not two letters or digits is refused
// without a lookup, and so is one whose column the row lacks. An odd last
// character is ignored. The refused codes in order.
std::vector<std::string> RefusedISCTypes(std::string_view DestinationKey, std::string_view Types);
