/*
 * Rebuilds a shipment from one record row and the package, dangerous-goods and invoice rows that
 * share its id. LoadShipment finds the record row first and keeps that table open on it while the
 * header, packages, invoice lines and tail are read in turn. The header must come first, because
 * the package and invoice steps use the CARRIER and pkg_count it fills in. ReadParty also serves
 * callers that hold a positioned row of their own.
 */
#include "shipments/shipment_loader.h"

#include <memory>

#include "config/postal_codes.h"
#include "config/shipper_info.h"
#include "config/shipping_terms.h"
#include "config/tolerant_fields.h"
#include "platform/dates.h"
#include "platform/utility.h"
#include "shipments/billing_options.h"
#include "shipments/shipment.h"
#include "shipments/shipment_persistence_settings.h"
#include "shipments/shipment_rows.h"

namespace {

std::string Path(std::string_view dir, std::string_view name) { return std::string(dir) + std::string(name); }

// Positions on the first undeleted row of the id; false when there is none.
bool SeekLiveRow(DATA4 t, int32_t id) {
  // A row marked deleted stays in an xBase table until the table is packed, and a seek can still
  // land on it, so the search goes on through further rows of the same id.
  for (bool found = shipments::SeekShipmentRows(t, id); found; found = shipments::NextShipmentRow(t, id)) {
    if (!d4deleted(t)) return true;
  }
  return false;
}
// Continues from the current row, so the table must already stand on a row of this id, as
// SeekLiveRow leaves it.
bool NextLiveRow(DATA4 t, int32_t id) {
  while (shipments::NextShipmentRow(t, id)) {
    if (!d4deleted(t)) return true;
  }
  return false;
}

TDateTime DateColumn(DATA4 t, const char *field) {
  TDateTime date = 0;
  platform::YmdToDate(fetch(t, field), date);
  return date;
}

// "hhmm" as the time of day; anything else is midnight.
TDateTime TimeColumn(DATA4 t, const char *field) {
  const std::string text = util::Trim(fetch(t, field));
  // Exactly four digits are required, so "930" and "9:30" both give midnight.
  if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int hours = util::atoi(text.substr(0, 2)), minutes = util::atoi(text.substr(2));
  if (hours > 23 || minutes > 59) return 0;
  // A TDateTime holds the time as a fraction of a day: "1330" is 13 * 60 + 30 = 810 minutes, and
  // 810 / 1440 = 0.5625. The 24.0 keeps the division from being done in integers.
  return (hours * 60 + minutes) / (24.0 * 60);
}

// The slot number is the suffix of the column name: slot 2 reads kvtemail2, kvtship2, kvtexc2,
// kvtdel2 and kvtsub2.
void ReadNotifications(DATA4 t, TShipperInfo &party) {
  party.NotifyEnabled = SafeTFetch(t, "kvtenable", false);
  for (int slot = 1; slot <= 5; ++slot) {
    const std::string n = std::to_string(slot);
    party.SetNotifyEmail(slot, SafeFetch(t, "kvtemail" + n, ""));
    party.SetNotifyShip(slot, SafeTFetch(t, "kvtship" + n, false));
    party.SetNotifyException(slot, SafeTFetch(t, "kvtexc" + n, false));
    party.SetNotifyDelivery(slot, SafeTFetch(t, "kvtdel" + n, false));
    party.SetNotifyKind(slot, SafeIFetch(t, "kvtsub" + n, 0));
  }
  party.EmailAsn = SafeFetch(t, "emailasn", "");
  party.EmailText = SafeFetch(t, "emailtext", "");
}

void ReadShipToExtras(DATA4 t, TShipperInfo &party) {
  party.LocationId = SafeFetch(t, "lid", "");
  party.Tradequill = SafeTFetch(t, "TRADEQUILL", false);
  // The TRADEQUILL column alone does not switch the flag on. When the shipper check refuses, the
  // flag goes back to false and the exc_ members keep what the party held before.
  if (ShipperAllowsTradequill(party.ShipperId)) {
    party.exc_rmail = SafeFetch(t, "exc_rmail", "");
    party.exc_smail = SafeFetch(t, "exc_smail", "");
    party.exc_amount = SafeDFetch(t, "exc_amount", 0);
    party.exc_curr = SafeFetch(t, "exc_curr", "");
    party.exc_rpct = static_cast<int32_t>(SafeDFetch(t, "exc_rpct", 0));
    party.exc_desc = SafeFetch(t, "exc_desc", "");
    party.exc_addc = SafeFetch(t, "exc_addc", "");
  } else {
    party.Tradequill = false;
  }
  ReadNotifications(t, party);
  party.Residential = SafeTFetch(t, "RES_IND", false);
}

void ReadHeader(DATA4 t, TShipment &s, const shipments::PersistSettings &settings) {
  s.CLASS = static_cast<float>(SafeDFetch(t, "CLASS", 0));
  s.CARRIER = static_cast<uint8_t>(SafeIFetch(t, "CARRIER", 0));
  s.err_stat = SafeFetch(t, "err_stat", "");
  s.err_code = SafeFetch(t, "err_code", "");
  s.TRUCK_NO = SafeFetch(t, "TRUCK_NO", "");
  s.NRV_ACCTNO = SafeFetch(t, "NRV_ACCTNO", "");
  s.shipdate = DateColumn(t, "shipdate");
  // Read back so that a shipment saved again keeps when it was shipped and released.
  s.shiptime = TimeColumn(t, "shiptime");
  s.rele_date = DateColumn(t, "rele_date");
  s.ws_id = fetch(t, "ws_id");

  ReadParty(t, s.ShipperParty, "sh");
  ReadParty(t, s.ShipToParty, "st");
  // A second condition on the ship-to flag. It must stay below the ReadParty call for "st", which
  // sets the flag from the row and would undo it.
  if (!s.ShipperParty.TradequillAllowed) s.ShipToParty.Tradequill = false;
  ReadParty(t, s.SoldToParty, "so");
  ReadParty(t, s.BillToParty, "bt");
  ReadParty(t, s.DutyPayerParty, "dt");

  s.pkg_type = static_cast<uint8_t>(ifetch(t, "pkg_type"));
  s.pkg_count = ifetch(t, "pkg_count");
  s.tot_wgt = dfetch(t, "tot_wgt");
  s.tot_dim = dfetch(t, "tot_dim");
  s.BILL_WGT = SafeDFetch(t, "BILL_WGT", 0);
  // Pads to two characters from the left: "1" becomes "001" and then "01", an empty level becomes
  // "00", and "H5" stays "H5".
  s.srv_lvl = util::CopyRight("00" + fetch(t, "srv_lvl"), 2);
  s.serv_zone = fetch(t, "serv_zone");
  s.zone = ifetch(t, "zone");
  s.bill_opt = fetch(t, "bill_opt");
  s.BILL_FRT = static_cast<uint8_t>(SafeIFetch(t, "BILL_FRT", 0));
  s.BILL_DT = static_cast<uint8_t>(SafeIFetch(t, "BILL_DT", 0));
  // Flags are derived when the row holds neither of them, and for "DDP" also when only BILL_DT is
  // 0: BILL_FRT 1 with BILL_DT 0 is kept for other options but derived again for "DDP". The test
  // needs bill_opt and both flags, so it follows their reads.
  if ((s.BILL_FRT == 0 && s.BILL_DT == 0) || (s.bill_opt == "DDP" && s.BILL_DT == 0)) DeriveBillFlags(s);

  s.comm_ents = fetch(t, "comm_ents");
  for (int i = 0; i <= 4; ++i) s.SetReference(i, fetch(t, "reference" + std::to_string(i)));
  s.reference5 = SafeFetch(t, "reference5", "");
  const std::pair<const char *, float *> charges[] = {
      {"charge", &s.charge},         {"gst", &s.gst},         {"pst", &s.pst},         {"qst", &s.qst},
      {"hst", &s.hst},               {"pub_charge", &s.pub_charge}, {"pub_gst", &s.pub_gst}, {"pub_pst", &s.pub_pst},
      {"pub_qst", &s.pub_qst},       {"pub_hst", &s.pub_hst}, {"mu_charge", &s.mu_charge}, {"mu_gst", &s.mu_gst},
      {"mu_pst", &s.mu_pst},         {"mu_qst", &s.mu_qst},   {"mu_hst", &s.mu_hst},   {"add_charge", &s.add_charge}};
  // Each pair ties a column to a member of s, so another charge needs only another pair. The
  // columns are read as doubles and narrowed to the float members.
  for (const auto &[field, value] : charges) *value = static_cast<float>(dfetch(t, field));
  // With these settings off the members are not touched and keep the values they had before the
  // load.
  if (settings.QORRetail) {
    s.cons_chrg = static_cast<float>(dfetch(t, "cons_chrg"));
    if (settings.AllowEASDiscounts) s.cons_addc = static_cast<float>(dfetch(t, "cons_addc"));
  }

  s.documents = tfetch(t, "documents");
  s.dutiable = SafeTFetch(t, "dutiable", false);
  s.invoice_no = fetch(t, "invoice_no");
  s.inv_total = dfetch(t, "inv_total");
  s.inv_comm = fetch(t, "inv_comm");
  s.terms_sale = fetch(t, "terms_sale");
  s.curr_type = fetch(t, "curr_type");
  s.customs_d = fetch(t, "customs_d");
  s.cst_broker = fetch(t, "cst_broker");

  s.sat_delv = tfetch(t, "sat_delv");
  s.KVTENABLE = SafeTFetch(t, "KVTENABLE", false);
  s.adult_sig = tfetch(t, "adult_sig");
  s.ars = SafeTFetch(t, "ars", false);
  s.p_override = tfetch(t, "p_override");
  s.q_ship = tfetch(t, "q_ship");
  s.void_ = tfetch(t, "void");
  s.palletid = fetch(t, "palletid");
  s.add_doc = tfetch(t, "add_doc");
  s.x_cod_amt = static_cast<float>(dfetch(t, "x_cod_amt"));
  s.x_cod_trno = fetch(t, "x_cod_trno");
  s.decl_value = static_cast<float>(dfetch(t, "decl_value"));
  // Needs CARRIER from the top of this function. For another carrier the flag is false and the
  // column is not read.
  s.VRBL_CONF = s.CARRIER == 1 && SafeTFetch(t, "VRBL_CONF", false);
  s.EXT_A_SCHG = SafeTFetch(t, "EXT_A_SCHG", false);
  if (settings.MultiShipperEdition) {
    s.CSE = tfetch(t, "CSE");
    s.CC = tfetch(t, "CC");
    s.US_DIRECT = SafeTFetch(t, "US_DIRECT", false);
  }
}

// Reads from the same record row as ReadHeader, so the table must not have been moved in between.
void ReadTail(DATA4 t, TShipment &s) {
  s.RS = static_cast<uint8_t>(ReturnServiceKind(SafeIFetch(t, "RS", 0)));
  // For RS 0 the three e-mail members are skipped, not emptied; a reused shipment keeps its
  // earlier texts.
  if (s.RS != 0) {
    s.EMAILASN3 = SafeFetch(t, "EMAILASN3", "");
    s.EMAILTEXT2 = SafeFetch(t, "EMAILTEXT2", "");
    s.EMAILASN2 = fetch(t, "EMAILASN2");
  }
  s.decl_stmt = SafeFetch(t, "decl_stmt", "");
  s.RLX = static_cast<uint8_t>(SafeIFetch(t, "RLX", 0));
  s.PORT_CODE = SafeFetch(t, "PORT_CODE", "");
  s.cons_id = ifetch(t, "cons_id");
  s.IDG = SafeTFetch(t, "IDG", false);
  s.CWT = SafeTFetch(t, "CWT", false);
  s.RES_IND = SafeTFetch(t, "RES_IND", false);
  s.isc_types = SafeFetch(t, "isc_types", "");
  s.AES = SafeFetch(t, "AES", "");
  s.E_INV = SafeTFetch(t, "E_INV", false);
  s.DVS = SafeTFetch(t, "DVS", false);
  s.VIGILON = SafeTFetch(t, "VIGILON", false);
  s.CARBON = SafeTFetch(t, "CARBON", false);
  s.LGP = SafeTFetch(t, "LGP", false);
  s.LGS = SafeTFetch(t, "LGS", false);
  s.trans_type = SafeIFetch(t, "trans_type", 0);
}

void ReadPackages(TShipment &s, const std::string &packagePath, const std::string &dangerPath, int32_t id) {
  // CARRIER comes from the header; 0 is the case in which the "Force SR" setting applies to the
  // packages.
  const bool forceSR = s.CARRIER == 0;
  s.Packages.clear();
  shipments::OpenTable packages(packagePath, "shipmentid");
  DATA4 t = packages.get();
  for (bool found = SeekLiveRow(t, id); found; found = NextLiveRow(t, id)) {
    auto package = std::make_unique<TPackage>();
    package->Load(t, dangerPath, forceSR);
    const std::string box = util::Trim(package->BOX_NO);
    // One zero dimension is enough to replace all three: a 12 x 0 x 8 package with a known box
    // takes the box's length, width and height. Find comes last because the sizes are then taken
    // from BoxInfo itself.
    if (!box.empty() && (package->LENGTH == 0 || package->WIDTH == 0 || package->HEIGHT == 0) &&
        s.BoxInfo.Find(box)) {
      package->LENGTH = static_cast<float>(s.BoxInfo.Length);
      package->WIDTH = static_cast<float>(s.BoxInfo.Width);
      package->HEIGHT = static_cast<float>(s.BoxInfo.Height);
    }
    s.AddPackage(std::move(package));
  }
  // Guarantees at least pkg_count packages: with pkg_count 3 and one live row, two cleared ones
  // are added. Their SHIPMENTID and PKG_NO stay at the default 0, which Clear leaves alone. Rows
  // beyond pkg_count are kept.
  while (static_cast<int32_t>(s.Packages.size()) < s.pkg_count) {
    auto package = std::make_unique<TPackage>();
    package->Clear(forceSR);
    s.AddPackage(std::move(package));
  }
}

void ReadInvoiceLines(TShipment &s, const std::string &invoicePath, int32_t id) {
  s.InvoiceLines.clear();
  shipments::OpenTable invoice(invoicePath, "shipmentid");
  DATA4 t = invoice.get();
  for (bool found = SeekLiveRow(t, id); found; found = NextLiveRow(t, id)) {
    auto line = std::make_unique<TInvoiceLine>();
    // The second argument depends on CARRIER, so the header must be loaded before the lines.
    // Unlike packages, lines are not padded to a count.
    line->Load(t, s.CARRIER != 0);
    s.InvoiceLines.push_back(std::move(line));
  }
}

}  // namespace

void ReadParty(DATA4 Table, TShipperInfo &Party, std::string_view Prefix) {
  DATA4 t = Table;
  const std::string p(Prefix);
  // The shipper is identified by the shipper_id column, without a prefix; the other parties use
  // their prefixed customer id.
  if (p != "sh") {
    Party.CustomerId = SafeFetch(t, p + "_custid", "");
  } else {
    Party.ShipperId = SafeFetch(t, "shipper_id", "");
  }
  Party.Account = SafeFetch(t, p + "_acctno", "");
  Party.Name = SafeFetch(t, p + "_name", "");
  for (int line = 1; line <= 3; ++line) Party.SetAddress(line, SafeFetch(t, p + "_addr" + std::to_string(line), ""));
  Party.SetPostalCode(SafeFetch(t, p + "_postal", ""));
  Party.City = SafeFetch(t, p + "_city", "");
  Party.Country = SafeFetch(t, p + "_country", "");
  // A Canadian province comes from the postal code and the stored province column is ignored, so
  // both postal code and country must be set before this line.
  Party.Province = Party.Country == "CA" ? ProvinceFromPostal(Party.PostalCode) : SafeFetch(t, p + "_prov", "");
  // US codes are reduced to their digits, nine at most: "12345-6789" becomes "123456789". This is
  // a second pass because the country is not yet known when the code is first set.
  if (Party.Country == "US") Party.SetPostalCode(util::CopyLeft(util::NumOnly(Party.PostalCode), 9));
  Party.Contact = SafeFetch(t, p + "_contact", "");
  Party.Phone = SafeFetch(t, p + "_phone", "");
  Party.Fax = SafeFetch(t, p + "_fax", "");
  Party.TaxId = SafeFetch(t, p + "_taxid", "");
  if (p == "st") ReadShipToExtras(t, Party);
}

bool LoadShipment(TShipment &Shipment, std::string_view Folder, std::string_view ShipTable,
                  std::string_view PackageTable, std::string_view DangerTable, std::string_view InvoiceTable,
                  int32_t Id) {
  const auto settings = shipments::CurrentPersistSettings();
  shipments::OpenTable table(Path(Folder, ShipTable), "shipmentid");
  DATA4 t = table.get();
  // Nothing in the shipment is written above this line, which is why a missing id leaves it as it
  // was. The early return still closes the table through OpenTable's destructor.
  if (!SeekLiveRow(t, Id)) return false;
  // Clear is not called here, so members without a column in these readers, such as track_no and
  // MasterId, keep the caller's values.
  TShipment &s = Shipment;
  s.shipmentid = Id;
  ReadHeader(t, s, settings);
  ReadPackages(s, Path(Folder, PackageTable), Path(Folder, DangerTable), Id);
  ReadInvoiceLines(s, Path(Folder, InvoiceTable), Id);
  // The packages and invoice lines were read through tables of their own, so t still stands on the
  // record row.
  ReadTail(t, s);
  return true;
}

bool LoadTemplate(TShipment &Shipment, std::string_view Folder, std::string_view ShipTable,
                  std::string_view PackageTable, std::string_view DangerTable, std::string_view InvoiceTable,
                  int32_t Id) {
  // An order made from the template takes its own time and release date.
  const TDateTime shiptime = Shipment.shiptime, releaseDate = Shipment.rele_date;
  const bool loaded = LoadShipment(Shipment, Folder, ShipTable, PackageTable, DangerTable, InvoiceTable, Id);
  // LoadShipment overwrites both members from the row, hence the copies taken before it. After a
  // failed load this writes back the same values.
  Shipment.shiptime = shiptime;
  Shipment.rele_date = releaseDate;
  return loaded;
}
