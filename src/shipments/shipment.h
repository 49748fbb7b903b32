#pragma once
// One shipment of the host application: a SHIPMENT record with its parties,
// packages (PACKAGE rows with their DANGER rows) and commercial-invoice lines
// (INVOICE rows). Fields that have a SHIPMENT column carry its name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/shipper_info.h"
#include "platform/dates.h"
#include "shipments/box_info.h"
#include "shipments/invoice_line.h"
#include "shipments/package.h"

// What the PRO check saw of a PRO number in TRUCK: the first row that carries
// it (0 for none) and the rows it read, so that the commit that follows reads
// only the rows appended since.
struct TProSighting {
  std::string Pro;
  long FirstRow = 0;
  long RowsRead = 0;
};

class TShipment {
 public:
  // Empty lists, the six parties with their kinds, HasCOD off, CARRIER 0;
  // every other field zero, false or empty (srv_lvl "", MasterId 0, pkg_type 0).
  TShipment();
  virtual ~TShipment() = default;
  TShipment(const TShipment &) = delete;
  TShipment &operator=(const TShipment &) = delete;

  // Resets the shipment for the next order. Keeps shipmentid, the shipper and
  // freight-shipper parties, BoxInfo, ServiceOffered and OneSoldTo; sets
  // srv_lvl "00", MasterId -1 and pkg_type from "Default Package Type".
  void Clear();

  // The shipment owns the package from now on; pkg_count does not change.
  // Answers the package as added (null, and nothing added, for a null one).
  TPackage *AddPackage(std::unique_ptr<TPackage> Package);

  // References 0..5 (reference0 .. reference5); any other index reads "" and
  // writes nothing.
  void SetReference(int Index, std::string_view Text);
  std::string GetReference(int Index) const;

  // REG_SET of the first reference of the first of packages 1..pkg_count that
  // has one; "" unless IDG is set.
  std::string FirstDGRegulationSet() const;
  // Any package of the whole list (also beyond pkg_count) has dry ice.
  bool AnyPackageHasDryIce() const;

  uint8_t CARRIER = 0;
  float CLASS = 0;
  bool HasCOD = false;
  std::vector<std::unique_ptr<TPackage>> Packages;
  std::vector<std::unique_ptr<TInvoiceLine>> InvoiceLines;
  int32_t shipmentid = 0;
  std::string err_stat;
  std::string err_code;
  std::string TRUCK_NO;
  std::string NRV_ACCTNO;
  std::string track_no;
  TDateTime shipdate = 0;
  TDateTime shiptime = 0;
  std::string ws_id;
  TShipperInfo FreightShipperParty{0};
  TShipperInfo ShipperParty{0};
  TShipperInfo ShipToParty{1};
  TShipperInfo SoldToParty{2};
  TShipperInfo BillToParty{3};
  TShipperInfo DutyPayerParty{4};
  TBoxInfo BoxInfo;
  uint8_t pkg_type = 0;
  int32_t pkg_count = 0;
  double tot_wgt = 0;
  double tot_dim = 0;
  double BILL_WGT = 0;
  std::string srv_lvl;
  int32_t zone = 0;
  std::string serv_zone;
  std::string bill_opt;
  uint8_t BILL_FRT = 0;
  uint8_t BILL_DT = 0;
  std::string comm_ents;
  std::string reference0;
  std::string reference1;
  std::string reference2;
  std::string reference3;
  std::string reference4;
  std::string reference5;
  float charge = 0;
  float gst = 0;
  float pst = 0;
  float qst = 0;
  float hst = 0;
  float pub_charge = 0;
  float pub_gst = 0;
  float pub_pst = 0;
  float pub_qst = 0;
  float pub_hst = 0;
  float mu_charge = 0;
  float mu_gst = 0;
  float mu_pst = 0;
  float mu_qst = 0;
  float mu_hst = 0;
  float add_charge = 0;
  int32_t cons_id = 0;
  float cons_chrg = 0;
  float cons_addc = 0;
  bool documents = false;
  bool dutiable = false;
  std::string cst_broker;
  std::string customs_d;
  std::string invoice_no;
  double inv_total = 0;
  std::string inv_comm;
  std::string terms_sale;
  std::string curr_type;
  TDateTime rele_date = 0;
  float x_cod_amt = 0;
  std::string x_cod_trno;
  int32_t trans_type = 0;
  bool sat_delv = false;
  bool KVTENABLE = false;
  bool adult_sig = false;
  bool ars = false;
  bool p_override = false;
  bool q_ship = false;
  bool add_doc = false;
  std::string palletid;
  bool void_ = false;  // column "void" (a C++ keyword)
  float decl_value = 0;
  bool VRBL_CONF = false;
  bool EXT_A_SCHG = false;
  bool CSE = false;
  bool CC = false;
  bool US_DIRECT = false;
  std::string decl_stmt;
  bool ServiceOffered = false;
  std::string isc_types;
  uint8_t RS = 0;
  std::string LTL_NO;
  bool OneSoldTo = false;
  std::string EMAILASN3;
  std::string EMAILTEXT2;
  std::string EMAILASN2;
  uint8_t RLX = 0;
  std::string PORT_CODE;
  bool IDG = false;
  bool CWT = false;
  bool RES_IND = false;
  std::string AES;
  bool E_INV = false;
  bool DVS = false;
  bool VIGILON = false;
  bool CARBON = false;
  bool LGP = false;
  bool LGS = false;
  bool NewConsolidation = false;
  int32_t MasterId = 0;
  std::string CompanionNo;
  std::string mci_invno;
  std::string mci_comnts;
  std::string mci_desc;
  std::string mci_decl;
  bool BolAdvance = false;
  // TRUCK_NO is the number a new PRO would get, proposed without reserving
  // it: another workstation may take it before this shipment is committed.
  bool ProposedNewPro = false;
  TProSighting ProSighting;
};

// The only shipment the import engines create: a cross-border shipment by
// default (CARRIER 1).
class TNACBShipment : public TShipment {
 public:
  TNACBShipment() { CARRIER = 1; }
};

// Clear, then CARRIER 1; the mailing-list engine calls it before each record.
void ResetNACBShipment(TShipment &Shipment);
