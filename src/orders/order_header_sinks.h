/*
 * Supplies the sinks and conditions that layout rows refer to. The templates take pointers to
 * members and end in a Store overload, so a row fixes its target at compile time while the rule
 * passed in decides on merging. Several conditions test shipment values such as RS, CARRIER or
 * pkg_type, so they see what earlier rows have stored.
 */
#pragma once
// Where a header value goes: one sink per kind of target, named by member.
#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "orders/order_header.h"

namespace header_sinks {

using S = TShipment;
using P = TShipperInfo;
using K = TPackage;
using C = THeaderContext;
// Pointers to members used as template arguments: Party<ST, &P::Name> stores into
// c.Ship.ShipToParty.Name.
inline constexpr auto SH = &S::ShipperParty;
inline constexpr auto ST = &S::ShipToParty;
inline constexpr auto SO = &S::SoldToParty;
inline constexpr auto BT = &S::BillToParty;
inline constexpr auto DT = &S::DutyPayerParty;
// A kMerged row still replaces its field when the context has Overwrite set, because ReadFields
// merges only with Overwrite off.
inline constexpr bool kMerged = true;
inline constexpr bool kDirect = false;

template <auto Field>
void Ship(C &c, const TFieldValue &v, const TStoreRule &r) {
  Store(c.Ship.*Field, v, r);
}
template <auto Of, auto Field>
void Party(C &c, const TFieldValue &v, const TStoreRule &r) {
  Store((c.Ship.*Of).*Field, v, r);
}
template <auto Of, int Line>
void Address(C &c, const TFieldValue &v, const TStoreRule &r) {
  // The line is reached through accessors, so the merge works on a copy; when the old text wins,
  // it is written back.
  TShipperInfo &p = c.Ship.*Of;
  std::string text = p.GetAddress(Line);
  Store(text, v, r);
  p.SetAddress(Line, text);
}
template <auto Of>
void Postal(C &c, const TFieldValue &v, const TStoreRule &r) {
  TShipperInfo &p = c.Ship.*Of;
  std::string text = p.PostalCode;
  Store(text, v, r);
  p.SetPostalCode(text);
}
template <auto Field>
void Package(C &c, const TFieldValue &v, const TStoreRule &r) {
  // ReadFields has read the value by now, so without a header package it is dropped and later
  // fields keep their positions.
  if (c.Package) Store(*c.Package.*Field, v, r);
}
template <int Index>
void Reference(C &c, const TFieldValue &v, const TStoreRule &r) {
  std::string text = c.Ship.GetReference(Index);
  Store(text, v, r);
  c.Ship.SetReference(Index, text);
}

// Conditions of the layouts; without a settings object every setting is off.
inline bool Setting(const char *Section, const char *Key) {
  return SystemSettings && SystemSettings->Bool(Section, Key);
}
inline bool MultiShipper() { return Setting("System Settings", "MultiShipper"); }
inline bool MultiShipperEdition(const C &) {
  // Needs Mode 1 as well; the MultiShipper setting alone is not enough.
  return SystemSettings && SystemSettings->Int("System Settings", "Mode") == 1 && MultiShipper();
}
inline bool UseExpressCOD(const C &) { return Setting("COD Options", "Use Express COD"); }
inline bool ShowRLX(const C &) { return Setting("RLX", "Show RLX"); }
inline bool WithReturnService(const C &c) { return c.Ship.RS != 0; }
// Narrower than WithReturnService: only kind 2, the word "ERL", passes.
inline bool WithASNService(const C &c) { return c.Ship.RS == 2; }
inline bool CourierShipment(const C &c) { return c.Ship.CARRIER != 0; }
inline bool Pallet(const C &c) { return c.Ship.pkg_type == 7; }
inline bool FirstReferenceEmpty(const C &c) { return c.Reference0.empty(); }

// Shared sinks of both header layouts.
// The first reference the engine read before the header (position 3 or "REFERENCE0").
void FirstReference(C &c, const TFieldValue &, const TStoreRule &r);
void BrokerOrDefault(C &c, const TFieldValue &v, const TStoreRule &r);
void Comments(C &c, const TFieldValue &v, const TStoreRule &r);
void TradequillAmount(C &c, const TFieldValue &v, const TStoreRule &r);
void Courier(C &c, const TFieldValue &v, const TStoreRule &r);  // QORRetail forces 0
void ConsolidationKindWord(C &c, const TFieldValue &v, const TStoreRule &r);
void Cartons(C &c, const TFieldValue &v, const TStoreRule &r);
// Rules run between the fields (order of work of the header).
void SuspendRule(C &c, const TFieldValue &, const TStoreRule &);
void SoldToDefaultRule(C &c, const TFieldValue &, const TStoreRule &);
void DocumentsOnlyRule(C &c, const TFieldValue &, const TStoreRule &);

}  // namespace header_sinks
