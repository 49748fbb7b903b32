// Placeholder bodies until the weight rules are built: no weights, no limits.
#include "rating/weights.h"

void TOSRate::LoadCanada() { Clear(); }
void CalcWeights(TShipment &) {}
double DimWeight(bool, double) { return 0; }
bool NeedsAdditionalHandling(bool, double, double, double, double) { return false; }
uint8_t OversizeClass(bool, TOSRate &, bool, double, double, double, double) { return 0; }
void CheckPalletLimits(std::string_view, std::string &FieldName, std::string &Message, double, double, double,
                       double) {
  FieldName.clear();
  Message.clear();
}
void ReadPalletLimits(DATA4, std::string_view, TPalletLimits &Limits) { Limits = TPalletLimits{}; }
double RoundBillableWeight(double Weight) { return Weight; }
double RoundUpDecimals(int, double Value) { return Value; }
