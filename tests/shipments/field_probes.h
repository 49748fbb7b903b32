#pragma once
// Every field of the shipment records as a named probe: its value as text and a
// way to set it to something other than its cleared value. Tests compare
// records field by field and find exactly which fields an operation changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shipments/shipment.h"

template <class T>
struct Probe {
  const char *Name;
  std::string (*Get)(const T &);
  void (*Dirty)(T &);
};

inline std::string Show(const std::string &v) { return "\"" + v + "\""; }
inline std::string Show(bool v) { return v ? "T" : "F"; }
inline std::string Show(uint8_t v) { return std::to_string(v); }
inline std::string Show(int32_t v) { return std::to_string(v); }
inline std::string Show(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}
inline std::string Show(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

inline void MakeDirty(std::string &v) { v = "dirty"; }
inline void MakeDirty(bool &v) { v = !v; }
inline void MakeDirty(uint8_t &v) { v = 7; }
inline void MakeDirty(int32_t &v) { v = 77; }
inline void MakeDirty(float &v) { v = 1.5f; }
inline void MakeDirty(double &v) { v = 2.25; }

const std::vector<Probe<TShipment>> &ShipmentProbes();
const std::vector<Probe<TPackage>> &PackageProbes();
const std::vector<Probe<TIDGReference>> &DGReferenceProbes();
const std::vector<Probe<TInvoiceLine>> &InvoiceLineProbes();

// Names of the probes whose values differ between a and b.
template <class T>
std::vector<std::string> DifferingFields(const T &a, const T &b, const std::vector<Probe<T>> &probes) {
  std::vector<std::string> names;
  for (const Probe<T> &p : probes)
    if (p.Get(a) != p.Get(b)) names.push_back(p.Name);
  return names;
}

// One expectation per field, named, so a failure says which field and how.
template <class T>
void ExpectSameFields(const T &expected, const T &actual, const std::vector<Probe<T>> &probes) {
  for (const Probe<T> &p : probes) EXPECT_EQ(p.Get(expected), p.Get(actual)) << "field " << p.Name;
}

template <class T>
void DirtyAll(T &record, const std::vector<Probe<T>> &probes) {
  for (const Probe<T> &p : probes) p.Dirty(record);
}
