// The P, D, I and Q records by position and version, and the package and
// invoice-line maps by target name.
#include "orders/order_details.h"

#include <memory>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "orders/order.h"
#include "orders/order_header.h"
#include "orders/order_header_source.h"
#include "shipments/dg_document_type.h"
#include "shipments/shipment_persistence_settings.h"
#include "platform/utility.h"

namespace {

constexpr ReadAs T = ReadAs::Text, I = ReadAs::Integer, F = ReadAs::Flag, N = ReadAs::Number,
                 B = ReadAs::Block;
constexpr bool kDirect = false;
constexpr bool kIfGiven = true;  // set only when the record gives a value

// ---- packages ---------------------------------------------------------------------------
using PC = TPackageContext;
using K = TPackage;

// The member is a template argument, so each table row can hold a plain function pointer for its
// own field.
template <auto Field>
void Pkg(PC &c, const TFieldValue &v, const TStoreRule &r) {
  Store(c.Pkg.*Field, v, r);
}

// A mapped row is read with version 0, so this holds only for order-file records.
bool V2MultiShipper(const PC &c) {
  return c.Version == 2 && SystemSettings && SystemSettings->Bool("System Settings", "MultiShipper");
}

// Version 2 of the multi-shipper edition: the references of the last
// version-2 header, and nothing more from the record.
void HeaderReferences(PC &c, const TFieldValue &, const TStoreRule &) {
  // These values were left on the order by PackageReference while it read the header, so the P
  // records that follow a header share its four references.
  c.Pkg.REFERENCE1 = c.Order.DefaultPackageReference1;
  c.Pkg.REFERENCE2 = c.Order.DefaultPackageReference2;
  c.Pkg.REFERENCE3 = c.Order.DefaultPackageReference3;
  c.Pkg.REFERENCE4 = c.Order.DefaultPackageReference4;
  // Ends the reading here, so the later rows, among them the ordinary REFERENCE1 row for the same
  // position, do not overwrite the values just set.
  c.EndOfRecord = true;
}

void DeliveryConfirmation(PC &c, const TFieldValue &v, const TStoreRule &) {
  // Passing CARRIER == 0 means the "Force SR" setting can override the record only for those
  // shipments.
  SetDeliveryConfirmation(c.Pkg, v.Int, c.Ship.CARRIER == 0);
}

void DangerousGoodsValues(PC &c, const TFieldValue &, const TStoreRule &) {
  if (!c.Ship.IDG) {
    // A block row reads its positions itself and has to use up the same number on every path.
    // Skipping 18 and 19 here keeps position 20 lined up for the cartons.
    c.Src.Skip(2);
    return;
  }
  c.Pkg.DG_P_TYPE = static_cast<uint8_t>(c.Src.Int(""));
  c.Pkg.DG_QVALUE = c.Src.Number("");
}

void Cartons(PC &c, const TFieldValue &v, const TStoreRule &r) {
  // One position serves two fields, and pkg_type decides which, so the header must have set the
  // type before its packages are read.
  Store(c.Ship.pkg_type == 7 ? c.Pkg.CARTONS : c.Pkg.NUMCARTONS, v, r);
}

void DryIce(PC &c, const TFieldValue &, const TStoreRule &) { ReadDryIce(c.Pkg, c.Src); }

// Position, version, mapped target, read, merged, where it goes, [set only when], [present when].
const TFieldRow<PC> kPackageRecord[] = {
    {3, 2, "WGT", N, kDirect, Pkg<&K::WGT>},
    {4, 2, "DIM_WGT", N, kDirect, Pkg<&K::DIM_WGT>},
    {5, 2, "LENGTH", N, kDirect, Pkg<&K::LENGTH>},
    {6, 2, "WIDTH", N, kDirect, Pkg<&K::WIDTH>},
    {7, 2, "HEIGHT", N, kDirect, Pkg<&K::HEIGHT>},
    {8, 2, "DECL_VAL", N, kDirect, Pkg<&K::DECL_VAL>},
    {9, 2, "COD_AMT", N, kDirect, Pkg<&K::COD_AMT>},
    {10, 2, nullptr, B, kDirect, HeaderReferences, nullptr, V2MultiShipper},
    {10, 2, "REFERENCE1", T, kDirect, Pkg<&K::REFERENCE1>},
    {11, 2, "REFERENCE2", T, kDirect, Pkg<&K::REFERENCE2>},
    {12, 2, "REFERENCE3", T, kDirect, Pkg<&K::REFERENCE3>},
    {13, 2, "REFERENCE4", T, kDirect, Pkg<&K::REFERENCE4>},
    {14, 3, "CASH_ONLY", F, kDirect, Pkg<&K::CASH_ONLY>},
    {15, 3, "ADD_HAND", F, kDirect, Pkg<&K::ADD_HAND>},
    {16, 4, "DEL_CONF", I, kDirect, DeliveryConfirmation},
    {17, 4, "DG_EXEMPT", F, kDirect, Pkg<&K::DG_EXEMPT>},
    {18, 5, nullptr, B, kDirect, DangerousGoodsValues},  // 18-19
    {20, 5, nullptr, I, kDirect, Cartons},
    {21, 5, nullptr, B, kDirect, DryIce},  // 21-23
    {24, 5, nullptr, F, kDirect, Pkg<&K::QUILLANCE>},
};

// ---- dangerous goods --------------------------------------------------------------------
using DC = TDangerContext;
using R = TIDGReference;

template <auto Field>
void Entry(DC &c, const TFieldValue &v, const TStoreRule &r) {
  Store(c.Entry.*Field, v, r);
}

// A number the chemical table knows gives the entry that record's values.
void ChemicalReference(DC &c, const TFieldValue &v, const TStoreRule &) {
  // Stored before the lookup, so a number the table does not know still stays on the entry.
  c.Entry.IDG_REF_NO = v.Text;
  if (v.Text.empty()) return;
  DATA4 chem = mOpen(CodeBaseHandle, shipments::RatingTable(shipments::CurrentPersistSettings(), "QOR_CHEM"),
                     "DG_REF_NO");
  // A seek with a short key can stop at a longer number that begins with it. Comparing the trimmed
  // field keeps "12" from taking the values of "123".
  if (d4seek(chem, v.Text) == r4success && util::Trim(fetch(chem, "DG_REF_NO")) == v.Text) {
    c.Entry.Load(chem, true);
    // Set again because Load may write this field from the table record.
    c.Entry.IDG_REF_NO = v.Text;
  }
  // Reached whether or not the number was found; the early return above happens before the table
  // is opened.
  d4close(chem);
}

// ChemicalReference has to stay the first row, since the rows after it lay the record's own values
// over the loaded ones. Those marked kIfGiven leave the loaded value standing when their position
// is empty, while the kDirect ones take the record's value as it comes.
const TFieldRow<DC> kDangerousGoodsRecord[] = {
    {3, 5, nullptr, T, kDirect, ChemicalReference},
    {4, 5, nullptr, T, kIfGiven, Entry<&R::TECH_NAME>},
    {5, 5, nullptr, T, kIfGiven, Entry<&R::SUB_RSK_CL>},
    {6, 5, nullptr, T, kIfGiven, Entry<&R::PACK_GR_NO>},
    {7, 5, nullptr, T, kIfGiven, Entry<&R::HAZMAT_DSC>},
    {8, 5, nullptr, T, kIfGiven, Entry<&R::HAZMAT_QTY>},
    {9, 5, nullptr, T, kIfGiven, Entry<&R::HAZMAT_UNT>},
    {10, 5, nullptr, T, kDirect, Entry<&R::HAZMAT_P_T>},
    {11, 5, nullptr, T, kIfGiven, Entry<&R::HAZMAT_P_I>},
    {12, 5, nullptr, T, kDirect, Entry<&R::REP_QTY>},
    {13, 5, nullptr, T, kIfGiven, Entry<&R::TRANS_MODE>},
    {14, 5, nullptr, T, kIfGiven, Entry<&R::LABEL_REQ>},
    {15, 5, nullptr, T, kDirect, Entry<&R::EMERG_PHON>},
    {16, 5, nullptr, T, kDirect, Entry<&R::ERPCONTACT>},
};

// ---- invoice lines ----------------------------------------------------------------------
using IC = TInvoiceContext;
using L = TInvoiceLine;

template <auto Field>
void Line(IC &c, const TFieldValue &v, const TStoreRule &r) {
  Store(c.Line.*Field, v, r);
}
// The description lines are numbered from 1, and each row fixes its number at compile time.
template <int Index>
void Description(IC &c, const TFieldValue &v, const TStoreRule &) {
  c.Line.SetDesc(Index, v.Text);
}

void CountryOfOrigin(IC &c, const TFieldValue &v, const TStoreRule &) {
  c.Line.ctry_org = v.Text;
  // The name follows the code: an empty code clears it without a lookup, so no name from another
  // country can remain.
  c.Line.CountryName = v.Text.empty() ? std::string() : GetField(c.Order.Countries(), v.Text, "NAME");
}

void NetWeight(IC &c, const TFieldValue &v, const TStoreRule &) {
  c.Line.net_wgt = v.Number;
  // Four units of 2.5 give a total of 10. It relies on NUM_UNITS being read earlier in the record;
  // when either value is not above zero, total_wgt keeps what it had.
  if (c.Line.num_units > 0 && c.Line.net_wgt > 0) c.Line.total_wgt = c.Line.num_units * c.Line.net_wgt;
}

bool CourierShipment(const IC &c) { return c.Ship.CARRIER != 0; }

// The version 2 rows, positions 3 to 12, also read the header's invoice line. HeaderInvoiceLine
// skips exactly ten positions when it does not want that line, so a version 2 row added or removed
// here must be matched there.
const TFieldRow<IC> kInvoiceLineRecord[] = {
    {3, 2, "PART_NUM", T, kDirect, Line<&L::part_num>},
    {4, 2, "NUM_UNITS", I, kDirect, Line<&L::num_units>},
    {5, 2, "UNIT_MEAS", T, kDirect, Line<&L::unit_meas>},
    {6, 2, "PART_DESC1", T, kDirect, Description<1>},
    {7, 2, "PART_DESC2", T, kDirect, Description<2>},
    {8, 2, "PART_DESC3", T, kDirect, Description<3>},
    {9, 2, "HARM_CODE", T, kDirect, Line<&L::harm_code>},
    {10, 2, "CTRY_ORG", T, kDirect, CountryOfOrigin},
    {11, 2, "UNIT_VALUE", N, kDirect, Line<&L::unit_value>},
    {12, 2, "TOTAL_VAL", N, kDirect, Line<&L::total_val>},
    {13, 5, nullptr, F, kDirect, Line<&L::FDA>},
    {14, 5, nullptr, I, kDirect, Line<&L::NAFTA>, CourierShipment},
    {15, 5, nullptr, N, kDirect, NetWeight, CourierShipment},
};

// ---- notifications ----------------------------------------------------------------------
struct TSlotContext : TRecordContext {
  // Holds references to the source and the party, so both have to outlive the context.
  TSlotContext(TRecordSource &Source, TShipperInfo &Party, int SlotNo)
      : TRecordContext{Source}, To(Party), Slot(SlotNo) {}
  TShipperInfo &To;
  // Runs from 1 to 5 here. The address of slot 0 is set directly by ParseNotifications.
  int Slot;
};

void SlotShip(TSlotContext &c, const TFieldValue &v, const TStoreRule &) { c.To.SetNotifyShip(c.Slot, v.Flag); }
void SlotDelivery(TSlotContext &c, const TFieldValue &v, const TStoreRule &) {
  c.To.SetNotifyDelivery(c.Slot, v.Flag);
}
void SlotException(TSlotContext &c, const TFieldValue &v, const TStoreRule &) {
  c.To.SetNotifyException(c.Slot, v.Flag);
}
void SlotKind(TSlotContext &c, const TFieldValue &v, const TStoreRule &) { c.To.SetNotifyKind(c.Slot, v.Int); }
void SlotEmail(TSlotContext &c, const TFieldValue &v, const TStoreRule &) { c.To.SetNotifyEmail(c.Slot, v.Text); }

// Slot n starts at position 5 + 5 x (n - 1).
const TFieldRow<TSlotContext> kNotificationSlot[] = {
    {5, 2, nullptr, F, kDirect, SlotShip},      {6, 2, nullptr, F, kDirect, SlotDelivery},
    {7, 2, nullptr, F, kDirect, SlotException}, {8, 2, nullptr, I, kDirect, SlotKind},
    {9, 2, nullptr, T, kDirect, SlotEmail},
};

// The record's source: the order file, or the current row of a map.
struct TSourceOf {
  // Builds both sources up front and lets the order's SourceIsODBC choose between them, so callers
  // need no branch of their own.
  TSourceOf(TOrder &Order, int Map) : File(Order), Row(Order, Map), Mapped(Order.SourceIsODBC) {}
  // The cast gives both arms of the conditional the common base type. The reference points into
  // this object, which must stay alive while the fields are read.
  TRecordSource &Get() { return Mapped ? static_cast<TRecordSource &>(Row) : File; }
  TOrderFileSource File;
  TMapRowSource Row;
  bool Mapped;
};

}  // namespace

// The spans refer to static tables, so callers may keep them for as long as the program runs.
std::span<const TFieldRow<TPackageContext>> PackageRecordLayout() { return kPackageRecord; }
std::span<const TFieldRow<TDangerContext>> DangerousGoodsRecordLayout() { return kDangerousGoodsRecord; }
std::span<const TFieldRow<TInvoiceContext>> InvoiceLineRecordLayout() { return kInvoiceLineRecord; }

void ReadDryIce(TPackage &Package, TRecordSource &Source) {
  // Uses three positions on either path: the count, then two that are read or skipped. A count of
  // 0 leaves the package's dry-ice fields as they were.
  if (Source.Int("") < 1) {
    Source.Skip(2);
    return;
  }
  Package.DRY_ICE = true;
  Package.DRYICE_WGT = Source.Number("");
  Package.DRYICE_UNT = Source.Int("");
}

void ReadInvoiceLineFields(TOrder &Order, TRecordSource &Source, int Version) {
  // Dereferenced without a test, so callers must make sure there is a current shipment, as
  // ParseInvoiceLine and ParseHeader do.
  TShipment &ship = *Order.CurrentShipment;
  auto line = std::make_unique<TInvoiceLine>();
  line->Clear();
  TInvoiceContext c(Source, Order, ship, *line);
  c.Version = Version;
  ReadFields(c, InvoiceLineRecordLayout());
  // Lifts a positive value below one cent to a cent, so 0.004 becomes 0.01. Zero stays zero.
  if (line->total_val > 0 && line->total_val < 0.01) line->total_val = 0.01;
  ship.InvoiceLines.push_back(std::move(line));
}

void TOrder::ParsePackage(int32_t Version) {
  if (!CurrentShipment) return;
  TShipment &ship = *CurrentShipment;
  // The package is filled while still owned here and joins the shipment only once complete.
  auto package = std::make_unique<TPackage>();
  package->Clear(ship.CARRIER == 0);
  // The second argument is the map to read when the order is mapped: 1 for the header, 2 for
  // packages, 3 for invoice lines.
  TSourceOf source(*this, 2);
  TPackageContext c(source.Get(), *this, ship, *package);
  c.Version = source.Mapped ? 0 : Version;
  ReadFields(c, PackageRecordLayout());
  // Delivery confirmation only comes with version 4, so for versions 2 and 3 it is switched off
  // explicitly. False keeps the "Force SR" setting from turning it on, and version 0 of a mapped
  // row is not touched.
  if (c.Version >= 2 && c.Version <= 3) SetDeliveryConfirmation(*package, 0, false);
  package->SHIP_REF1 = ship.reference0;
  package->SHIP_REF2 = ship.reference1;
  ship.AddPackage(std::move(package));
}

void TOrder::ParseDangerousGoods(int32_t Version) {
  // The entry goes to the package added last, so a D record has to follow the P record it belongs
  // to.
  if (!CurrentShipment || !CurrentShipment->IDG || CurrentShipment->Packages.empty()) return;
  TShipment &ship = *CurrentShipment;
  TPackage &last = *ship.Packages.back();
  const int count = last.DGCount();
  const int lane = DGDocumentType(ship.ShipperParty.Country, ship.ShipToParty.Country, ship.srv_lvl);
  // An ordinary package takes entries up to the maximum. An exempt one takes none, except on
  // document type 3, where it may have a single one: the first D record is kept and a second is
  // dropped.
  const bool added = (!last.DG_EXEMPT && count < TPackage::MaxDangerousGoods) ||
                     (lane == 3 && last.DG_EXEMPT && count == 0);
  if (!added) return;
  // The count grows first so that the new entry exists. Entries are indexed from 0, so with two
  // present the count becomes 3 and GetDG(2) is filled.
  last.SetDGCount(count + 1);
  TOrderFileSource source(*this);
  TDangerContext c(source, *last.GetDG(count));
  c.Version = Version;
  ReadFields(c, DangerousGoodsRecordLayout());
}

void TOrder::ParseInvoiceLine(int32_t Version) {
  if (!CurrentShipment) return;
  TSourceOf source(*this, 3);
  // A mapped row goes in with version 0, whatever version the caller passed.
  ReadInvoiceLineFields(*this, source.Get(), source.Mapped ? 0 : Version);
}

void TOrder::ParseNotifications() {
  if (!CurrentShipment) return;
  TShipperInfo &to = CurrentShipment->ShipToParty;
  TOrderFileSource source(*this);
  // Switched on by the presence of the record itself, even when its addresses are empty.
  to.NotifyEnabled = true;
  // This text and the slot 0 address are the two fields ahead of the slots and have to be read
  // first, because the source moves on with each read.
  to.EmailText = source.Text("");
  to.SetNotifyEmail(0, source.Text(""));
  // Five slots of five fields cover positions 5 to 29. The same table serves each slot, and the
  // shared source carries on where the slot before it stopped.
  for (int slot = 1; slot <= 5; ++slot) {
    TSlotContext c(source, to, slot);
    // The slot rows are marked version 2, so this fixed value selects them without a version from
    // the caller.
    c.Version = 2;
    ReadFields(c, std::span<const TFieldRow<TSlotContext>>(kNotificationSlot));
  }
}
