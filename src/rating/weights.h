#pragma once
// Weights and size rules: a shipment's weights before it is rated, and the
// size rules that rating, charges and validation share. Every weight and
// dimension is in the shipment's units (imperial: inches and pounds; metric:
// centimetres and kilograms); nothing is converted.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/table_access.h"

class TShipment;

// The large-package parameters of one rating call.
struct TOSRate {
  bool UsesNRates = false;  // the values came from the negotiated table
  double OS1Weight = 0;
  double OS2Weight = 0;
  double MinWeight = 0;
  double LargeCharge = 0;
  double LapMinCharge = 0;

  void Clear() { *this = TOSRate{}; }
  // From the Canadian large-package tables of the rating directory.
  void LoadCanada();
};

// The pallet limits of one country; only the pair of the current units is filled.
struct TPalletLimits {
  double ImperialLength = 0, ImperialWidth = 0, ImperialHeight = 0, ImperialWeight = 0;
  double MetricLength = 0, MetricWidth = 0, MetricHeight = 0, MetricWeight = 0;
};

// The installation's units; imperial when there are no settings.
bool InstallationIsMetric();

// Fills tot_wgt, tot_dim, BILL_WGT and decl_value, and every package's
// DIM_WGT, OVER_SIZE and ADD_HAND.
void CalcWeights(TShipment &Shipment);

double DimWeight(bool Air, double Cube);
bool NeedsAdditionalHandling(bool Imperial, double Length, double Width, double Height, double Weight);
// Class 0..6. UsTables chooses the US classes and loads the US oversize table into Params.
uint8_t OversizeClass(bool SlotSix, TOSRate &Params, bool UsTables, double Weight, double Length, double Width,
                      double Height);
// Message is empty when the pallet is within the country's limits; FieldName
// names the field that broke them.
void CheckPalletLimits(std::string_view Country, std::string &FieldName, std::string &Message, double Length,
                       double Width, double Height, double Weight);
void ReadPalletLimits(DATA4 Table, std::string_view Country, TPalletLimits &Limits);
double RoundBillableWeight(double Weight);
double RoundUpDecimals(int Decimals, double Value);
