/*
 * Builds and saves the master shipment of a new consolidation from the child that opens it. The
 * parties and invoice texts come from the importer of record in RLXIOR when that lookup is on and
 * succeeds, otherwise from the child. Billing, service and port always come from the child. The
 * master then gets a single package, is numbered and is handed to SaveShipment, in that order.
 */
#include <memory>

#include "config/shipper_info.h"
#include "shipments/consolidation.h"
#include "shipments/numbering.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"
#include "shipments/shipment_writer.h"

namespace {

// The fields a master party takes from the child or the importer of record.
void CopyMasterParty(const TShipperInfo &from, TShipperInfo &to) {
  // Fields are copied one by one, so the target keeps what is not listed, such as its own
  // ShipperId and Fax.
  to.CustomerId = from.CustomerId;
  to.Account = from.Account;
  to.TaxId = from.TaxId;
  to.Name = from.Name;
  to.Contact = from.Contact;
  to.Phone = from.Phone;
  to.Address = from.Address;
  to.Country = from.Country;
  to.SetPostalCode(from.PostalCode);
  to.City = from.City;
  to.Province = from.Province;
}

// A party from the RLXIOR columns of a prefix ("db" or "so"); the delivery
// party's country column is db_country, the sold-to's so_ctry.
void ReadImporterParty(DATA4 t, const std::string &p, const char *countryField, TShipperInfo &to) {
  to.CustomerId.clear();
  if (p == "so") {
    to.Account = fetch(t, "so_acctno");
    to.TaxId = fetch(t, "so_taxid");
  } else {
    // Account and tax id are read for the "so" prefix only; for the delivery party they are
    // emptied so that no earlier value remains.
    to.Account.clear();
    to.TaxId.clear();
  }
  to.Name = fetch(t, p + "_name");
  to.Contact = fetch(t, p + "_contact");
  to.Phone = fetch(t, p + "_phone");
  // The column names are put together from the prefix: "db" reads db_addr1, db_addr2 and db_addr3.
  for (int line = 1; line <= 3; ++line) to.SetAddress(line, fetch(t, p + "_addr" + std::to_string(line)));
  to.Country = fetch(t, countryField);
  to.SetPostalCode(fetch(t, p + "_postal"));
  to.City = fetch(t, p + "_city");
  to.Province = fetch(t, p + "_prov");
}

// The importer of record of the child's ws_id; false when RLXIOR lacks it.
bool TakeImporterOfRecord(const TShipment &child, TShipment &master, const shipments::PersistSettings &settings) {
  shipments::OpenTable ior(shipments::DataTable(settings, "RLXIOR"), "IOR_ID");
  DATA4 t = ior.get();
  // Nothing in the master is touched before this seek succeeds, so the caller can fall back to the
  // child's values on false.
  if (d4seek(t, child.ws_id) != r4success) return false;
  ReadImporterParty(t, "db", "db_country", master.ShipToParty);
  ReadImporterParty(t, "so", "so_ctry", master.SoldToParty);
  // The texts go into the master's own invoice fields, whereas LoadImporterOfRecord puts the same
  // columns into the child's mci_ fields.
  master.invoice_no = fetch(t, "mci_invno");
  master.comm_ents = fetch(t, "mci_comnts");
  master.customs_d = fetch(t, "mci_desc");
  master.decl_stmt = fetch(t, "mci_decl");
  master.cons_id = ifetch(t, "db_type");
  master.ws_id = fetch(t, "ior_id");
  return true;
}

}  // namespace

bool SaveConsolidationMaster(const TShipment &Child) {
  const auto settings = shipments::CurrentPersistSettings();
  auto master = std::make_unique<TShipment>();
  TShipment &m = *master;
  m.Clear();
  m.track_no = Child.track_no;
  // The child must already carry its MasterId and track_no, which become the identity of the
  // master.
  m.shipmentid = Child.MasterId;
  // Without the importer of record the master takes the child's sold-to.
  if (!settings.LookupSoldTo || !TakeImporterOfRecord(Child, m, settings)) {
    CopyMasterParty(Child.SoldToParty, m.SoldToParty);
    m.invoice_no = Child.mci_invno;
    m.comm_ents = Child.mci_comnts;
    m.customs_d = Child.mci_desc;
    m.decl_stmt = Child.mci_decl;
  }
  CopyMasterParty(Child.BillToParty, m.BillToParty);
  CopyMasterParty(Child.DutyPayerParty, m.DutyPayerParty);
  m.bill_opt = Child.bill_opt;
  m.BILL_FRT = Child.BILL_FRT;
  m.BILL_DT = Child.BILL_DT;
  m.srv_lvl = Child.srv_lvl;
  m.pkg_type = 9;
  // Count and weights are fixed at 1 to agree with the one package of weight 1 added below,
  // whatever the child weighs.
  m.pkg_count = 1;
  m.tot_wgt = 1;
  m.BILL_WGT = 1;
  auto package = std::make_unique<TPackage>();
  package->Clear(true);
  package->WGT = 1;
  package->METRIC = settings.MetricUnits;
  package->TRACK_NO = Child.CompanionNo;
  // The move hands the package over to the master, so its fields have to be filled in before this
  // line.
  m.AddPackage(std::move(package));
  m.cst_broker = Child.cst_broker;
  m.RLX = Child.RLX;
  m.PORT_CODE = Child.PORT_CODE;
  AssignNumbers(m, true, m, -1);
  // Marks the master as imported; it has to be set before the save to reach the saved record.
  m.err_stat = "I";
  return SaveShipment(m, settings.DataDir + "\\", "SHIPMENT", "PACKAGE", "DANGER", "INVOICE");
}
