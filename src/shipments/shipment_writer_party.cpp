/*
 * Writes one party of a shipment onto the current SHIPMENT row, its column names built from a
 * prefix and a common ending. The ship-to party also carries the location, exception and
 * notification columns, which exist once per row and so have no prefix. WriteColumns calls this
 * once per party and folds the result into its own.
 */
#include "config/postal_codes.h"
#include "config/shipper_info.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"
#include "shipments/shipment_writer.h"

namespace {

// The switches of all five slots are written either way, so a row written over does not keep
// earlier ones when notification is off.
void WriteNotifications(shipments::RowWriter &row, const TShipperInfo &party) {
  row.Bool("KVTENABLE", party.NotifyEnabled);
  for (int slot = 1; slot <= 5; ++slot) {
    const std::string n = std::to_string(slot);
    if (party.NotifyEnabled) {
      row.Text("KVTEMAIL" + n, party.GetNotifyEmail(slot));
      row.Bool("KVTSHIP" + n, party.GetNotifyShip(slot));
      row.Bool("KVTEXC" + n, party.GetNotifyException(slot));
      row.Bool("KVTDEL" + n, party.GetNotifyDelivery(slot));
      row.Int("KVTSUB" + n, party.GetNotifyKind(slot));
    } else {
      // The address column is left as it is.
      row.Bool("KVTSHIP" + n, false);
      row.Bool("KVTEXC" + n, false);
      row.Bool("KVTDEL" + n, false);
      row.Int("KVTSUB" + n, 0);
    }
  }
  if (party.NotifyEnabled) {
    // Slot 0 lies outside the loop's 1 to 5 and holds the address for the kvtfail column.
    row.Text("kvtfail", party.GetNotifyEmail(0));
    row.Text("emailtext", party.EmailText);
  }
}

}  // namespace

bool WriteParty(DATA4 Table, TShipperInfo &Party, std::string_view Prefix) {
  const auto settings = shipments::CurrentPersistSettings();
  // This changes the caller's party, not just the row, and must come before the province column is
  // written below.
  if (Party.Country == "CA") Party.Province = ProvinceFromPostal(Party.PostalCode);
  // A second writer on the same record does not move it, so the caller can go on writing
  // afterwards.
  shipments::RowWriter row(Table);
  const std::string p(Prefix);
  // The shipper has no customer id column under its prefix: "st" gives st_custid, "sh" none.
  if (p != "sh") row.Text(p + "_custid", Party.CustomerId);
  row.Text(p + "_acctno", Party.Account);
  row.Text(p + "_name", Party.Name);
  row.Text(p + "_addr1", Party.GetAddress(1));
  row.Text(p + "_addr2", Party.GetAddress(2));
  row.Text(p + "_addr3", Party.GetAddress(3));
  row.Text(p + "_postal", Party.PostalCode);
  row.Text(p + "_city", Party.City);
  row.Text(p + "_country", Party.Country);
  row.Text(p + "_prov", Party.Province);
  row.Text(p + "_contact", Party.Contact);
  row.Text(p + "_phone", Party.Phone);
  row.Text(p + "_fax", Party.Fax);
  row.Text(p + "_taxid", Party.TaxId);
  if (p == "st") {
    row.Text("LID", Party.LocationId);
    if (settings.Tradequill) {
      row.OptBool("TRADEQUILL", Party.Tradequill);
      row.OptText("exc_rmail", Party.exc_rmail);
      row.OptText("exc_smail", Party.exc_smail);
      row.OptNum("exc_amount", Party.exc_amount);
      row.OptText("exc_curr", Party.exc_curr);
      row.OptInt("exc_rpct", Party.exc_rpct);
      row.OptText("exc_desc", Party.exc_desc);
      row.OptText("exc_addc", Party.exc_addc);
    }
    if (settings.EnableEmail) WriteNotifications(row, Party);
    // Independent of the e-mail setting; where both apply, emailtext is written twice with the
    // same value.
    if (!Party.EmailAsn.empty()) {
      row.Text("emailasn", Party.EmailAsn);
      row.Text("emailtext", Party.EmailText);
    }
  }
  return row.Ok();
}
