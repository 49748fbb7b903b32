#pragma once
// One dangerous-goods reference of a package: one DANGER row.
#include <cstdint>
#include <string>

#include "platform/xbase/table_access.h"

class TIDGReference {
 public:
  TIDGReference() { Clear(); }

  // EXT_SRC off and every text empty; SHIPMENTID and PKG_NO stay.
  void Clear();
  // Reads the positioned row. FromChemical: a QOR_CHEM row, whose reference
  // number is DG_REF_NO and which leaves SHIPMENTID, PKG_NO and EXT_SRC alone.
  void Load(DATA4 table, bool FromChemical);
  // Writes the positioned DANGER row; false when a write failed.
  bool Save(DATA4 table) const;

  int32_t SHIPMENTID = 0;
  int32_t PKG_NO = 0;
  bool EXT_SRC = false;
  std::string IDG_REF_NO;
  std::string REG_SET;
  std::string REP_QTY;
  std::string HAZMAT_NAM;
  std::string TECH_NAME;
  std::string HAZ_CL_NO;
  std::string SUB_RSK_CL;
  std::string HAZMAT_ID;
  std::string ADR_ITM_NO;
  std::string PACK_GR_NO;
  std::string ADR_PK_LET;
  std::string HAZMAT_DSC;
  std::string HAZMAT_QTY;
  std::string HAZMAT_UNT;
  std::string HAZMAT_P_T;
  std::string HAZMAT_P_I;
  std::string TRANS_MODE;
  std::string LABEL_REQ;
  std::string EMERG_PHON;
  std::string ERPCONTACT;
};
