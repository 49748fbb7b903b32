// Not rated until the engine layer is built.
#include "rating/rating_engines.h"

void StartUSRating(std::string_view) {}
void StartLTLRating(std::string_view) {}
void CloseUSRating() {}
void CloseLTLRating() {}
void SetupUSRatingShipment(TShipment &, TServiceSlot) {}
bool RateUSTable(TShipment &, TServiceSlot, std::string_view, double &s, double &e, std::vector<std::string> *) {
  s = e = 0;
  return false;
}
bool RateUSShipment(TShipment &, TServiceSlot, std::string_view, std::string_view, std::string_view,
                    std::vector<std::string> *) {
  return false;
}
bool CalculateUSRates(std::string_view) { return false; }
int32_t GetUSZone(TServiceSlot) { return -1; }
bool RateLTLShipment(TShipment &) { return false; }
namespace parcel_engine {
bool CheckForAddHand(double, double, double) { return false; }
double CalcUSDimWeight(double) { return 0; }
void CheckUSAdditionals(std::string_view, bool &f, bool &s) { f = s = false; }
}  // namespace parcel_engine
void SetFreightShipperLoader(TFreightShipperLoader) {}
void LoadShipmentFreightShipper(TShipment &) {}
