#pragma once
// Shipment history for the benchmarks: rows appended to SHIPMENT and PACKAGE
// through the engine itself (every tag kept current), and the shipment-id
// counter moved past them. Answers false when a table cannot be written.
#include <cstdio>
#include <string>

#include "platform/xbase/table_access.h"

inline bool AddShipmentHistory(CODE4 db, const std::string &dir, long count) {
  DATA4 ship = mOpen(db, dir + "\\SHIPMENT", nullptr);
  DATA4 pkg = mOpen(db, dir + "\\PACKAGE", nullptr);
  bool ok = ship && pkg;
  char text[32];
  for (long id = 1; ok && id <= count; ++id) {
    std::snprintf(text, sizeof text, "HIST-%07ld", id);
    ok = d4appendBlank(ship) == 0 && ireplace(ship, "shipmentid", id) && replace(ship, "err_stat", " ") &&
         replace(ship, "reference0", text) && replace(ship, "shipper_id", "SH1") && d4appendBlank(pkg) == 0 &&
         ireplace(pkg, "SHIPMENTID", id) && ireplace(pkg, "PKG_NO", 1);
  }
  d4close(ship);
  d4close(pkg);
  DATA4 counter = mOpen(db, dir + "\\SHIPNO", nullptr);
  ok = ok && counter && d4top(counter) == 0 && ireplace(counter, "SHIPMENTID", count);
  d4close(counter);
  return ok;
}
