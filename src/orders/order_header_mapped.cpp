// The header row of an ODBC mapping file, by target name of the header map.
#include <string>

#include "orders/order_header_sinks.h"

using namespace header_sinks;

namespace {

// Sink of a Block row, so the value it receives is empty and it reads its columns itself. The
// tests below look at the type after the merge, not at the raw column: with merging on, a PKG_TYPE
// of 0 leaves a default type of 3 in place, and the count is then set as for type 3.
void PackageType(C &c, const TFieldValue &, const TStoreRule &r) {
  TShipment &s = c.Ship;
  Store(s.pkg_type, ReadValue(c.Src, ReadAs::Integer, "PKG_TYPE"), r);
  // Types 1 to 6 hold exactly one package, and PKG_COUNT and TOT_WGT are not read for them: a row
  // with type 2 and count 5 ends with a count of 1.
  if (s.pkg_type >= 1 && s.pkg_type <= 6) {
    s.pkg_count = 1;
  } else if (s.pkg_type == 0 || s.pkg_type == 7) {
    // Types 0 and 7 take their count from the row; under merging a count of 0 keeps the current
    // one. A type outside 0 to 7 reaches neither branch and leaves count and weight as they were.
    Store(s.pkg_count, ReadValue(c.Src, ReadAs::Integer, "PKG_COUNT"), r);
    if (c.Order.UseTotalWeights) Store(s.tot_wgt, ReadValue(c.Src, ReadAs::Number, "TOT_WGT"), r);
  }
}

// Only a row with a sold-to name sets the sold-to party, then directly.
void SoldToParty(C &c, const TFieldValue &, const TStoreRule &) {
  TShipperInfo &so = c.Ship.SoldToParty;
  const std::string id = c.Src.Text("SO_CUSTID");
  const std::string name = c.Src.Text("SO_NAME");
  // Leaving here keeps whatever the "(sold-to default)" row just before this one left in the
  // party. The customer id is dropped too, so a row with SO_CUSTID but no SO_NAME changes nothing.
  if (name.empty()) return;
  // From here on an empty column also replaces its field, for example a blank SO_PHONE clears the
  // phone, so details of two parties are not mixed. Account and tax id are left to the merged
  // SO_ACCTNO and SO_TAXID rows further down the table.
  so.CustomerId = id;
  so.Name = name;
  so.Contact = c.Src.Text("SO_CONTACT");
  so.Phone = c.Src.Text("SO_PHONE");
  so.SetAddress(1, c.Src.Text("SO_ADDR1"));
  so.SetAddress(2, c.Src.Text("SO_ADDR2"));
  so.SetAddress(3, c.Src.Text("SO_ADDR3"));
  so.Country = c.Src.Text("SO_COUNTRY");
  so.City = c.Src.Text("SO_CITY");
  so.SetPostalCode(c.Src.Text("SO_POSTAL"));
  so.Province = c.Src.Text("SO_PROV");
}

// Stored without merging, so an empty or unknown word resets RS to 0. The RS row has to stay ahead
// of the rows that test RS: "ERL" gives 2 here, which lets both the return-service and the ASN
// rows store their values.
void ReturnServiceWord(C &c, const TFieldValue &v, const TStoreRule &) { c.Ship.RS = ReturnServiceKind(v.Text); }

// Depends on the CARRIER row having run, since the carrier now in the shipment picks the branch.
// The incoming rule says Block, so the flag columns get a rule of their own kind that carries over
// just the merge choice.
void FreightFields(C &c, const TFieldValue &, const TStoreRule &r) {
  TShipment &s = c.Ship;
  if (s.CARRIER != 0) {
    Store(s.NRV_ACCTNO, ReadValue(c.Src, ReadAs::Text, "NRV_ACCTNO"), r);
    Store(s.TRUCK_NO, ReadValue(c.Src, ReadAs::Text, "TRUCK_NO"), r);
    Store(s.RES_IND, ReadValue(c.Src, ReadAs::Flag, "RES_IND"), {ReadAs::Flag, r.Merge});
    Store(s.CWT, ReadValue(c.Src, ReadAs::Flag, "CWT"), {ReadAs::Flag, r.Merge});
    return;
  }
  // With carrier 0 these fields are emptied even under merging, so a truck number from a default
  // shipment does not survive. RES_IND is the one column still read in this case.
  s.NRV_ACCTNO.clear();
  s.TRUCK_NO.clear();
  Store(s.RES_IND, ReadValue(c.Src, ReadAs::Flag, "RES_IND"), {ReadAs::Flag, r.Merge});
  s.CWT = false;
}

// The failure address lives in slot 0 of the notification addresses, apart from slots 1 to 5
// filled by NotificationSlots. Under merging an empty KVTFAIL writes the current address back
// unchanged.
void FailureAddress(C &c, const TFieldValue &v, const TStoreRule &r) {
  TShipperInfo &st = c.Ship.ShipToParty;
  std::string text = st.GetNotifyEmail(0);
  Store(text, v, r);
  st.SetNotifyEmail(0, text);
}

// KVTSHIPn, KVTDELn, KVTEXCn, KVTSUBn and KVTEMAILn of slots 1 to 5.
void NotificationSlots(C &c, const TFieldValue &, const TStoreRule &r) {
  TShipperInfo &st = c.Ship.ShipToParty;
  const TStoreRule flag{ReadAs::Flag, r.Merge};
  // The column names are built from the slot number, so slot 3 reads KVTSHIP3, KVTDEL3, KVTEXC3,
  // KVTSUB3 and KVTEMAIL3. One table row therefore covers all five slots.
  for (int slot = 1; slot <= 5; ++slot) {
    const std::string n = std::to_string(slot);
    // The current values are loaded first because Store merges into what the variable already
    // holds. Under merging a flag that is on stays on even if its column is false; with Overwrite
    // set, the column decides.
    bool ship = st.GetNotifyShip(slot), del = st.GetNotifyDelivery(slot), exc = st.GetNotifyException(slot);
    Store(ship, ReadValue(c.Src, ReadAs::Flag, "KVTSHIP" + n), flag);
    Store(del, ReadValue(c.Src, ReadAs::Flag, "KVTDEL" + n), flag);
    Store(exc, ReadValue(c.Src, ReadAs::Flag, "KVTEXC" + n), flag);
    int32_t kind = st.GetNotifyKind(slot);
    // A kind of 0 counts as not given under merging and keeps the slot's current kind.
    Store(kind, ReadValue(c.Src, ReadAs::Integer, "KVTSUB" + n), {ReadAs::Integer, r.Merge});
    std::string email = st.GetNotifyEmail(slot);
    Store(email, ReadValue(c.Src, ReadAs::Text, "KVTEMAIL" + n), {ReadAs::Text, r.Merge});
    st.SetNotifyShip(slot, ship);
    st.SetNotifyDelivery(slot, del);
    st.SetNotifyException(slot, exc);
    st.SetNotifyKind(slot, kind);
    st.SetNotifyEmail(slot, email);
  }
}

// Row order in the table below matters. CARRIER precedes the freight fields, RS precedes the rows
// conditioned on it, and the sold-to default precedes SO_NAME so that a named party replaces it.
// Names in parentheses are not columns: their rules read nothing from the row, but ReadFields
// skips a mapped row whose name is null. REFERENCE0 appears twice: the first row stores the
// reference already read, the second takes the column only when that reference is empty. The
// unconditional second EMAILTEXT row stores the text even when RS is not 2.
constexpr ReadAs T = ReadAs::Text, I = ReadAs::Integer, F = ReadAs::Flag, N = ReadAs::Number,
                 D = ReadAs::Date, B = ReadAs::Block;

// (No position), version 0, target, read, merged, where it goes, [set only when].
const THeaderRow kMappedHeader[] = {
    {0, 0, "REFERENCE0", B, kMerged, FirstReference},
    {0, 0, "ST_NAME", T, kMerged, Party<ST, &P::Name>},
    {0, 0, "ST_CONTACT", T, kMerged, Party<ST, &P::Contact>},
    {0, 0, "ST_PHONE", T, kMerged, Party<ST, &P::Phone>},
    {0, 0, "ST_ADDR1", T, kMerged, Address<ST, 1>},
    {0, 0, "ST_ADDR2", T, kMerged, Address<ST, 2>},
    {0, 0, "ST_ADDR3", T, kMerged, Address<ST, 3>},
    {0, 0, "ST_COUNTRY", T, kMerged, Party<ST, &P::Country>},
    {0, 0, "ST_CITY", T, kMerged, Party<ST, &P::City>},
    {0, 0, "ST_POSTAL", T, kMerged, Postal<ST>},
    {0, 0, "ST_PROV", T, kMerged, Party<ST, &P::Province>},
    {0, 0, "(suspend)", B, kDirect, SuspendRule},
    {0, 0, "SRV_LVL", T, kMerged, Ship<&S::srv_lvl>},
    {0, 0, "PKG_TYPE", B, kMerged, PackageType},  // with PKG_COUNT and TOT_WGT
    {0, 0, "BILL_OPT", T, kMerged, Ship<&S::bill_opt>},
    {0, 0, "BT_CUSTID", T, kMerged, Party<BT, &P::CustomerId>},
    {0, 0, "BT_NAME", T, kMerged, Party<BT, &P::Name>},
    {0, 0, "BT_ACCTNO", T, kMerged, Party<BT, &P::Account>},
    {0, 0, "BT_CONTACT", T, kMerged, Party<BT, &P::Contact>},
    {0, 0, "BT_PHONE", T, kMerged, Party<BT, &P::Phone>},
    {0, 0, "BT_ADDR1", T, kMerged, Address<BT, 1>},
    {0, 0, "BT_ADDR2", T, kMerged, Address<BT, 2>},
    {0, 0, "BT_ADDR3", T, kMerged, Address<BT, 3>},
    {0, 0, "BT_COUNTRY", T, kMerged, Party<BT, &P::Country>},
    {0, 0, "BT_POSTAL", T, kMerged, Postal<BT>},
    {0, 0, "BT_CITY", T, kMerged, Party<BT, &P::City>},
    {0, 0, "BT_PROV", T, kMerged, Party<BT, &P::Province>},
    {0, 0, "ST_ACCTNO", T, kMerged, Party<ST, &P::Account>},
    {0, 0, "SAT_DELV", F, kMerged, Ship<&S::sat_delv>},
    {0, 0, "X_COD_AMT", N, kMerged, Ship<&S::x_cod_amt>, UseExpressCOD},
    {0, 0, "COMM_ENTS", T, kMerged, Comments},
    {0, 0, "ADULT_SIG", F, kMerged, Ship<&S::adult_sig>},
    {0, 0, "DOCUMENTS", F, kMerged, Ship<&S::documents>},
    {0, 0, "INVOICE_NO", T, kMerged, Ship<&S::invoice_no>},
    {0, 0, "SH_TAXID", T, kMerged, Party<ST, &P::TaxId>},  // the ship-to's, as stored maps expect
    {0, 0, "CST_BROKER", T, kMerged, BrokerOrDefault},
    {0, 0, "(sold-to default)", B, kDirect, SoldToDefaultRule},
    {0, 0, "SO_NAME", B, kDirect, SoldToParty},  // with SO_CUSTID and the other SO_ targets
    {0, 0, "CUSTOMS_D", T, kMerged, Ship<&S::customs_d>},
    {0, 0, "INV_COMM", T, kMerged, Ship<&S::inv_comm>},
    {0, 0, "CURR_TYPE", T, kMerged, Ship<&S::curr_type>},
    {0, 0, "TERMS_SALE", T, kMerged, Ship<&S::terms_sale>},
    {0, 0, "ADD_DOC", F, kMerged, Ship<&S::add_doc>},
    {0, 0, "(documents only)", B, kDirect, DocumentsOnlyRule},
    {0, 0, "REFERENCE0", T, kMerged, Reference<0>, FirstReferenceEmpty},
    {0, 0, "REFERENCE1", T, kMerged, Reference<1>},
    {0, 0, "SHIPPER_ID", T, kMerged, Party<SH, &P::ShipperId>},
    {0, 0, "SH_ACCTNO", T, kMerged, Party<SH, &P::Account>},
    {0, 0, "SH_NAME", T, kMerged, Party<SH, &P::Name>},
    {0, 0, "SH_CONTACT", T, kMerged, Party<SH, &P::Contact>},
    {0, 0, "SH_PHONE", T, kMerged, Party<SH, &P::Phone>},
    {0, 0, "SH_ADDR1", T, kMerged, Address<SH, 1>},
    {0, 0, "SH_ADDR2", T, kMerged, Address<SH, 2>},
    {0, 0, "SH_ADDR3", T, kMerged, Address<SH, 3>},
    {0, 0, "SH_COUNTRY", T, kMerged, Party<SH, &P::Country>},
    {0, 0, "SH_CITY", T, kMerged, Party<SH, &P::City>},
    {0, 0, "SH_POSTAL", T, kMerged, Postal<SH>},
    {0, 0, "SH_PROV", T, kMerged, Party<SH, &P::Province>},
    {0, 0, "VRBL_CONF", F, kMerged, Ship<&S::VRBL_CONF>},
    {0, 0, "CSE", F, kMerged, Ship<&S::CSE>, MultiShipperEdition},
    {0, 0, "CC", F, kMerged, Ship<&S::CC>, MultiShipperEdition},
    {0, 0, "US_DIRECT", F, kMerged, Ship<&S::US_DIRECT>, MultiShipperEdition},
    {0, 0, "RS", T, kDirect, ReturnServiceWord},
    {0, 0, "RELE_DATE", D, kDirect, Ship<&S::rele_date>, WithReturnService},
    {0, 0, "DECL_STMT", T, kMerged, Ship<&S::decl_stmt>},
    {0, 0, "SO_ACCTNO", T, kMerged, Party<SO, &P::Account>},
    {0, 0, "SO_TAXID", T, kMerged, Party<SO, &P::TaxId>},
    {0, 0, "RLX", T, kDirect, ConsolidationKindWord, ShowRLX},
    {0, 0, "PORT_CODE", T, kMerged, Ship<&S::PORT_CODE>, ShowRLX},
    {0, 0, "LID", T, kMerged, Party<ST, &P::LocationId>},
    {0, 0, "CARRIER", I, kMerged, Courier},
    {0, 0, "NRV_ACCTNO", B, kMerged, FreightFields},  // with TRUCK_NO, RES_IND and CWT
    {0, 0, "EMAILASN", T, kMerged, Party<ST, &P::EmailAsn>, WithASNService},
    {0, 0, "EMAILTEXT", T, kMerged, Party<ST, &P::EmailText>, WithASNService},
    {0, 0, "EMAILASN3", T, kMerged, Ship<&S::EMAILASN3>, WithReturnService},
    {0, 0, "EMAILTEXT2", T, kMerged, Ship<&S::EMAILTEXT2>, WithReturnService},
    {0, 0, "EMAILASN2", T, kMerged, Ship<&S::EMAILASN2>, WithReturnService},
    {0, 0, "KVTENABLE", F, kMerged, Party<ST, &P::NotifyEnabled>},
    {0, 0, "EMAILTEXT", T, kMerged, Party<ST, &P::EmailText>},
    {0, 0, "KVTFAIL", T, kMerged, FailureAddress},
    {0, 0, "KVTSHIP1", B, kMerged, NotificationSlots},  // slots 1 to 5
    {0, 0, "EXC_RMAIL", T, kMerged, Party<ST, &P::exc_rmail>},
    {0, 0, "EXC_SMAIL", T, kMerged, Party<ST, &P::exc_smail>},
    {0, 0, "EXC_AMOUNT", N, kMerged, TradequillAmount},
    {0, 0, "EXC_CURR", T, kMerged, Party<ST, &P::exc_curr>},
    {0, 0, "EXC_RPCT", I, kMerged, Party<ST, &P::exc_rpct>},
    {0, 0, "EXC_DESC", T, kMerged, Party<ST, &P::exc_desc>},
    {0, 0, "EXC_ADDC", T, kMerged, Party<ST, &P::exc_addc>},
    {0, 0, "DT_CUSTID", T, kMerged, Party<DT, &P::CustomerId>},
    {0, 0, "DT_NAME", T, kMerged, Party<DT, &P::Name>},
    {0, 0, "DT_ACCTNO", T, kMerged, Party<DT, &P::Account>},
    {0, 0, "DT_CONTACT", T, kMerged, Party<DT, &P::Contact>},
    {0, 0, "DT_PHONE", T, kMerged, Party<DT, &P::Phone>},
    {0, 0, "DT_ADDR1", T, kMerged, Address<DT, 1>},
    {0, 0, "DT_ADDR2", T, kMerged, Address<DT, 2>},
    {0, 0, "DT_ADDR3", T, kMerged, Address<DT, 3>},
    {0, 0, "DT_COUNTRY", T, kMerged, Party<DT, &P::Country>},
    {0, 0, "DT_POSTAL", T, kMerged, Postal<DT>},
    {0, 0, "DT_CITY", T, kMerged, Party<DT, &P::City>},
    {0, 0, "DT_PROV", T, kMerged, Party<DT, &P::Province>},
    {0, 0, "DT_FAX", T, kMerged, Party<DT, &P::Fax>},
    {0, 0, "DT_TAXID", T, kMerged, Party<DT, &P::TaxId>},
    {0, 0, "BILL_FRT", I, kMerged, Ship<&S::BILL_FRT>},
    {0, 0, "BILL_DT", I, kMerged, Ship<&S::BILL_DT>},
    {0, 0, "AES", T, kMerged, Ship<&S::AES>},
};

}  // namespace

// For contexts with Version 0 only: the rows have Position 0, so ReadFields would skip them all
// for an order-file version. The span points at a static table and stays valid.
std::span<const THeaderRow> MappedHeaderLayout() { return kMappedHeader; }
