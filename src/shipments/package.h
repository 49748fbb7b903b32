#pragma once
// One package of a shipment: one PACKAGE row, with up to three dangerous-goods
// references (DANGER rows) that it owns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/table_access.h"
#include "shipments/dg_reference.h"

class TPackage {
 public:
  static constexpr int MaxDangerousGoods = 3;

  // A new package is cleared by its creator with Clear, as the host does.
  TPackage() = default;

  // Resets everything but SHIPMENTID, TRACK_NO, PKG_NO, METRIC, SHIP_REF1 and
  // SHIP_REF2. ForceSRApplies: the shipment is the carrier's own service, so
  // the "Force SR" setting makes every package signature-required.
  void Clear(bool ForceSRApplies);
  // Reads the positioned PACKAGE-layout row and the package's DANGER rows
  // (from DangerPath, when that table exists). Keeps the first three DANGER
  // rows of the package and ignores any further ones.
  void Load(DATA4 Table, std::string_view DangerPath, bool ForceSRApplies);
  // Updates the row (SHIPMENTID, PKG_NO) in place, or appends it, and writes
  // the references to the package's DANGER rows. False when any open, seek,
  // append or write failed.
  bool Save(std::string_view PackagePath, std::string_view DangerPath) const;

  // The reference at a 0-based position; null outside 0..DGCount()-1.
  TIDGReference *GetDG(int Index);
  const TIDGReference *GetDG(int Index) const;
  int DGCount() const { return static_cast<int>(DangerousGoods.size()); }
  // N clamped to 0..3; references below N stay, new ones are cleared with
  // SHIPMENTID and PKG_NO 0.
  void SetDGCount(int N);

  // The confirmation kind that rules and charges must see: DelConfKind while
  // DEL_CONF is set, else 0 (a blank DEL_CONF column leaves DelConfKind at
  // the default kind with the flag off).
  uint8_t EffectiveDelConfKind() const { return DEL_CONF ? DelConfKind : 0; }

  int32_t SHIPMENTID = 0;
  std::string TRACK_NO;
  int32_t PKG_NO = 0;
  float LENGTH = 0;
  float WIDTH = 0;
  float HEIGHT = 0;
  double WGT = 0;
  double DIM_WGT = 0;
  bool METRIC = false;
  bool OVER_SIZE = false;
  std::string BOX_NO;
  bool VOID = false;
  bool ADD_HAND = false;
  double DECL_VAL = 0;
  double COD_AMT = 0;
  bool CASH_ONLY = false;
  bool DEL_CONF = false;
  // 1 delivery confirmation, 2 signature required, 3 adult signature required.
  uint8_t DelConfKind = 0;
  bool COS = false;
  std::string REFERENCE1;
  std::string REFERENCE2;
  std::string REFERENCE3;
  std::string REFERENCE4;
  std::string SHIP_REF1;
  std::string SHIP_REF2;
  std::vector<TIDGReference> DangerousGoods;
  uint8_t DG_P_TYPE = 0;
  double DG_QVALUE = 0;
  bool DG_EXEMPT = false;
  int32_t CARTONS = 0;
  int32_t SKIDS = 0;
  int32_t NUMCARTONS = 0;
  bool DRY_ICE = false;
  double DRYICE_WGT = 0;
  int32_t DRYICE_UNT = 0;  // 1 kilograms, otherwise pounds
  bool QUILLANCE = false;

 private:
  bool SaveDangerousGoods(std::string_view DangerPath) const;
};
