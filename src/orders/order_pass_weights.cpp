// "Use Total Weights": the order's total weight spread over pkg_count packages.
#include <memory>

#include "orders/order.h"
#include "platform/utility.h"

void TOrder::ApplyTotalWeights() {
  if (!UseTotalWeights || !CurrentShipment) return;
  TShipment &shipment = *CurrentShipment;
  const size_t count = shipment.pkg_count > 0 ? static_cast<size_t>(shipment.pkg_count) : 0;
  while (shipment.Packages.size() < count) shipment.Packages.push_back(std::make_unique<TPackage>());
  shipment.Packages.resize(count);
  shipment.tot_wgt = util::RoundUp(shipment.tot_wgt);
  if (count == 0) return;  // no package to carry a share
  const int32_t total = static_cast<int32_t>(shipment.tot_wgt);
  const int32_t share = total / static_cast<int32_t>(count);
  const int32_t rest = total % static_cast<int32_t>(count);
  for (size_t i = 0; i < count; ++i) shipment.Packages[i]->WGT = share + (i + 1 == count ? rest : 0);
}
