/*
 * Holds the sinks that do more than store one value, and the rules run between fields. The sinks
 * mostly store first and then adjust the merged result, so a value kept from the default shipment
 * is adjusted too. The rules ignore the value passed in and act on the shipment as earlier rows
 * left it.
 */
#include "orders/order_header_sinks.h"

#include "orders/order_completion_rules.h"

namespace header_sinks {

void FirstReference(C &c, const TFieldValue &, const TStoreRule &r) {
  TFieldValue v;
  v.Text = c.Reference0;
  Reference<0>(c, v, r);
}

void BrokerOrDefault(C &c, const TFieldValue &v, const TStoreRule &r) {
  Store(c.Ship.cst_broker, v, r);
  // Tested after the store, so a broker kept by the merge prevents the default.
  if (c.Ship.cst_broker.empty()) c.Ship.cst_broker = "US237-QOR";
}

void Comments(C &c, const TFieldValue &v, const TStoreRule &r) {
  Store(c.Ship.comm_ents, v, r);
  c.Ship.comm_ents = FirstChars(c.Ship.comm_ents, 40);
}

void TradequillAmount(C &c, const TFieldValue &v, const TStoreRule &r) {
  TShipperInfo &st = c.Ship.ShipToParty;
  Store(st.exc_amount, v, r);
  // Follows the stored amount: a merged 0 over 50 keeps 50 and leaves this true.
  st.Tradequill = st.exc_amount > 0;
}

void Courier(C &c, const TFieldValue &v, const TStoreRule &r) {
  if (Setting("System Settings", "QORRetail"))
    c.Ship.CARRIER = 0;
  else
    Store(c.Ship.CARRIER, v, r);
}

void ConsolidationKindWord(C &c, const TFieldValue &v, const TStoreRule &) { c.Ship.RLX = ConsolidationKind(v.Text); }

void Cartons(C &c, const TFieldValue &v, const TStoreRule &r) {
  if (!c.Package) return;
  // The package type must already be stored, as it picks the target field.
  Store(Pallet(c) ? c.Package->CARTONS : c.Package->NUMCARTONS, v, r);
}

void SuspendRule(C &c, const TFieldValue &, const TStoreRule &) {
  if (c.Order.PrintToSuspend) SuspendOrder(c.Ship);
}

void SoldToDefaultRule(C &c, const TFieldValue &, const TStoreRule &) {
  if (!c.Overwrite) DefaultSoldToFromShipTo(c.Ship);
}

void DocumentsOnlyRule(C &c, const TFieldValue &, const TStoreRule &) { DescribeDocumentsOnly(c.Ship); }

}  // namespace header_sinks
