/*
 * Reads freight shippers from the NRV table of a given directory, either as a whole party or as
 * the account number alone.
 */
#include "shipments/freight_shipper.h"

#include "config/postal_codes.h"
#include "config/shipper_info.h"
#include "config/tolerant_fields.h"
#include "shipments/shipment_rows.h"

namespace {

// Positions the open NRV table on the row of the id; false when there is none.
// The seek pads the key, so the row's own id is compared as well.
bool SeekFreightShipper(DATA4 nrv, std::string_view shipperId) {
  // An empty id is refused before the seek, since padded with blanks it could land on a row with a
  // blank id.
  return !shipperId.empty() && d4seek(nrv, shipperId) == r4success && fetch(nrv, "SHIPPER_ID") == shipperId;
}

shipments::OpenTable OpenNRV(std::string_view directory) {
  return shipments::OpenTable(std::string(directory) + "\\NRV", "SHIPPER_ID");
}

}  // namespace

void LoadFreightShipper(std::string_view Directory, std::string_view ShipperId, TShipperInfo &Party) {
  // Cleared before the seek, so an unknown id leaves an empty party instead of the previous one.
  Party.Clear();
  shipments::OpenTable table = OpenNRV(Directory);
  DATA4 t = table.get();
  if (!SeekFreightShipper(t, ShipperId)) return;
  Party.ShipperId = std::string(ShipperId);
  Party.Account = fetch(t, "NRV_ACCTNO");
  Party.Name = fetch(t, "NAME");
  Party.SetAddress(1, fetch(t, "ADDRESS1"));
  Party.SetAddress(2, fetch(t, "ADDRESS2"));
  Party.SetPostalCode(fetch(t, "POSTAL"));
  Party.City = fetch(t, "CITY");
  Party.Country = fetch(t, "CTRY_CODE");
  // Needs Country and PostalCode filled in above, as a Canadian province is derived from the
  // postal code and not read from the row.
  Party.Province = Party.Country == "CA" ? ProvinceFromPostal(Party.PostalCode) : fetch(t, "PROVINCE");
  Party.Phone = fetch(t, "PHONE");
  Party.FreightClass = static_cast<float>(SafeDFetch(t, "CLASS", 0));
}

std::string FreightAccountNumber(std::string_view Directory, std::string_view ShipperId, int *Width) {
  shipments::OpenTable table = OpenNRV(Directory);
  // Set before the seek, so the caller gets the column width even when the id is unknown.
  if (Width) *Width = f4len(d4field(table.get(), "NRV_ACCTNO"));
  return SeekFreightShipper(table.get(), ShipperId) ? fetch(table.get(), "NRV_ACCTNO") : std::string();
}
