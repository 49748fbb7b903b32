// The H record of the order file, by position and version, and the header
// operation of the engine over both sources.
#include "orders/order_header.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "orders/order_completion_rules.h"
#include "orders/order_details.h"
#include "orders/order_header_sinks.h"
#include "orders/order_header_source.h"
#include "platform/utility.h"

using namespace header_sinks;

// The place in the word list is the code, counted from 1: "P&M" stands third and gives 3. An
// unknown or empty word gives 0, which the rest of the code takes as no return service. Inserting
// a word anywhere but at the end would renumber the ones after it.
uint8_t ReturnServiceKind(std::string_view Word) {
  static constexpr std::array<std::string_view, 5> kWords = {"PRL", "ERL", "P&M", "RS1", "OCT"};
  for (size_t i = 0; i < kWords.size(); ++i)
    if (Word == kWords[i]) return static_cast<uint8_t>(i + 1);
  return 0;
}

// Exact, case-sensitive matches only. An unknown word gives 0, which SettleConsolidationChild
// treats as an ordinary shipment.
uint8_t ConsolidationKind(std::string_view Word) {
  if (Word == "RLX") return 1;
  return Word == "RLXX" || Word == "EUCC" ? 2 : 0;
}

// Keeps the two fields in step: DEL_CONF is true exactly when DelConfKind is not 0.
void SetDeliveryConfirmation(TPackage &Package, int32_t Kind, bool ForceApplies) {
  // When forced, the kind given in the record is ignored, so even a 0 ends as kind 2.
  if (ForceApplies && Setting("System Settings", "Force SR")) {
    Package.DEL_CONF = true;
    Package.DelConfKind = 2;
    return;
  }
  // Kinds outside 1 to 3 count as none: 5 is stored as 0 and DEL_CONF becomes false.
  Package.DelConfKind = Kind >= 1 && Kind <= 3 ? static_cast<uint8_t>(Kind) : 0;
  Package.DEL_CONF = Package.DelConfKind != 0;
}

namespace {

bool V2MultiShipper(const C &c) { return c.Version == 2 && MultiShipper(); }
// The exact opposite of the test above. In that edition the shipper id comes at position 3 and the
// record has no shipper block at 80 to 92, so the two conditions must stay complementary.
bool NotV2MultiShipper(const C &c) { return !V2MultiShipper(c); }
// Version 2 in the multi-shipper edition: "T" is the only true value.
void V2ConsolidationFlags(C &c, const TFieldValue &, const TStoreRule &) {
  // Each call takes the next field, so the order of these two statements decides which flag gets
  // which value.
  c.Ship.CSE = c.Src.Text("") == "T";
  c.Ship.CC = c.Src.Text("") == "T";
}

// Stored orders rely on the old two-digit service codes and courier code 0.
std::string TwoDigitServiceCode(const std::string &Code) {
  int32_t n = 0;
  const char *end = Code.data() + Code.size();
  const auto [p, ec] = std::from_chars(Code.data(), end, n);
  // The whole text must be a number: "7" gives "07" and "007" also gives "07", while "12X" or a
  // code that overflows gives "00".
  if (ec != std::errc() || p != end) n = 0;
  // Sixteen characters hold any 32-bit number with its sign and terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Halves go up, so 2.5 gives 3 and 12.4 gives 12. The noise is removed first so that a value a
// hair below a half is not rounded down.
float RoundHalfUp(double x) { return static_cast<float>(std::floor(util::RemoveNoise(x) + 0.5)); }

// Positions 15 to 22: the service level, the package type and the header package.
void ServiceAndPackage(C &c, const TFieldValue &, const TStoreRule &r) {
  // Eight positions are used on every path: the level, the package letter and six more. A branch
  // that reads fewer has to skip the rest, or the fields after position 22 would shift.
  TShipment &s = c.Ship;
  TFieldValue level;
  level.Text = util::Trim(c.Src.Text(""));
  // Under the merge rule an empty level can leave an earlier one in place, and the code below then
  // normalises whichever value is stored.
  Store(s.srv_lvl, level, r);
  if (c.Version <= 3) {
    // Records up to version 3 have no carrier position, which first appears in version 4 at 111,
    // so it is set here.
    s.CARRIER = 0;
    if (!s.srv_lvl.empty()) s.srv_lvl = TwoDigitServiceCode(s.srv_lvl);
  } else if (s.srv_lvl.size() == 1) {
    // From version 4 on only a single character is padded, "1" to "01". Longer codes are kept as
    // given.
    s.srv_lvl = "0" + s.srv_lvl;
  }
  // Later rows such as the declared value, COD amount and references write into this package, so
  // this row has to come before them.
  c.Package = std::make_unique<TPackage>();
  TPackage &p = *c.Package;
  p.Clear(true);
  // Positions for delivery confirmation do not exist before version 4, so it is switched off here
  // without letting the setting force it.
  if (c.Version <= 3) SetDeliveryConfirmation(p, 0, false);
  const std::string letter = c.Src.Text("");
  static constexpr std::string_view kBoxes = "BTMS";  // the express boxes, types 3 to 6
  if (letter == "E" || letter == "K") {
    s.pkg_type = letter == "E" ? 1 : 2;
    s.pkg_count = 1;
    // The record's own weight is not used for these two types: "E" weighs 0 and "K" weighs 1.
    p.WGT = letter == "E" ? 0.0 : 1.0;
    c.Src.Skip(6);
  } else if (letter.size() == 1 && kBoxes.find(letter[0]) != std::string_view::npos) {
    // The index in kBoxes plus 3 is the type, so "T" at index 1 gives 4.
    s.pkg_type = static_cast<uint8_t>(3 + kBoxes.find(letter[0]));
    s.pkg_count = 1;
    // One skipped, the weight read and four skipped make up the six positions after the letter.
    // The count is fixed at 1 and the dimensions are not taken.
    c.Src.Skip(1);
    p.WGT = c.Src.Number("");
    c.Src.Skip(4);
  } else {
    s.pkg_type = 0;
    s.pkg_count = c.Src.Int("");
    p.WGT = c.Src.Number("");
    // Only the "other packaging" branch sets the shipment total, and only when the order asks for
    // it; otherwise tot_wgt keeps what it had.
    if (c.Order.UseTotalWeights) s.tot_wgt = p.WGT;
    p.DIM_WGT = c.Src.Number("");
    // The three dimensions are stored as whole numbers, unlike the weights above.
    p.LENGTH = RoundHalfUp(c.Src.Number(""));
    p.WIDTH = RoundHalfUp(c.Src.Number(""));
    p.HEIGHT = RoundHalfUp(c.Src.Number(""));
  }
}

void ExpressCOD(C &c, const TFieldValue &v, const TStoreRule &r) {
  // Read as text so that an empty field can be told from a zero: when merging, empty keeps the
  // earlier amount, while "0" replaces it.
  if (!r.Merge || !v.Text.empty()) c.Ship.x_cod_amt = static_cast<float>(util::atod(v.Text));
}

// Positions 47 to 57: the sold-to party, only together with its name.
void SoldToParty(C &c, const TFieldValue &, const TStoreRule &) {
  TShipperInfo &so = c.Ship.SoldToParty;
  std::string id = c.Src.Text("");
  std::string name = c.Src.Text("");
  // Without a name the id just read is dropped as well and the sold-to party stays as it was. The
  // nine skipped positions equal the nine reads below.
  if (name.empty()) {
    c.Src.Skip(9);
    return;
  }
  so.CustomerId = id;
  so.Name = name;
  so.Contact = c.Src.Text("");
  so.Phone = c.Src.Text("");
  for (int line = 1; line <= 3; ++line) so.SetAddress(line, c.Src.Text(""));
  so.Country = c.Src.Text("");
  so.City = c.Src.Text("");
  so.SetPostalCode(c.Src.Text(""));
  so.Province = c.Src.Text("");
}

void Currency(C &c, const TFieldValue &v, const TStoreRule &r) {
  TFieldValue last = v;
  // Only the last three characters are kept, and the result goes through the same merge rule as
  // any other text.
  last.Text = LastChars(v.Text, 3);
  Store(c.Ship.curr_type, last, r);
}

void TermsOfSale(C &c, const TFieldValue &v, const TStoreRule &r) {
  Store(c.Ship.terms_sale, v, r);
  // Tests the stored value and not the one just read, so a "NONE" that was already on the shipment
  // is cleared too.
  if (c.Ship.terms_sale == "NONE") c.Ship.terms_sale.clear();
}

// Positions 63 to 73: the header invoice line.
void HeaderInvoiceLine(C &c, const TFieldValue &, const TStoreRule &) {
  // Kept on the context because FirstLineDetails needs it again at position 146.
  c.InvoiceIndicator = c.Src.Int("");
  const std::string &dest = c.Ship.ShipToParty.Country;
  // Goods for another country than CA need a line even with indicator 0, so "US" and 0 reads one.
  // An empty destination needs an indicator of 1 or more, and a merging header never adds a line.
  const bool wanted =
      c.Overwrite && !c.Ship.documents && (c.InvoiceIndicator >= 1 || (dest != "CA" && !dest.empty()));
  if (!wanted) {
    c.Src.Skip(10);
    return;
  }
  // The version 2 invoice layout takes ten fields, the same number as the skip above, so both
  // paths end at position 73.
  ReadInvoiceLineFields(c.Order, c.Src, 2);
}

// Version 2 of the multi-shipper edition also keeps them for its P records.
template <auto Field, auto Default>
void PackageReference(C &c, const TFieldValue &v, const TStoreRule &r) {
  Package<Field>(c, v, r);
  // Stored even when empty, so a reference from an earlier header does not carry over to this
  // order's P records.
  if (V2MultiShipper(c)) c.Order.*Default = v.Text;
}

// The row is still needed, because it takes its position out of the record and keeps those after
// it in line.
void Ignored(C &, const TFieldValue &, const TStoreRule &) {}

void FirstNotifyEmail(C &c, const TFieldValue &v, const TStoreRule &r) {
  TShipperInfo &st = c.Ship.ShipToParty;
  // Starts from the address already in slot 1 so that the merge rule can keep it when the field is
  // empty.
  std::string text = st.GetNotifyEmail(1);
  Store(text, v, r);
  st.SetNotifyEmail(1, text);
  // An empty address switches nothing on, but it does not switch off a notification that is
  // already enabled either.
  if (text.empty()) return;
  st.NotifyEnabled = true;
  st.SetNotifyShip(1, true);
}

// Positions 99 to 101: the return service, its date and the return pair.
void ReturnService(C &c, const TFieldValue &, const TStoreRule &) {
  TShipment &s = c.Ship;
  const std::string word = c.Src.Text("");
  // When merging, an empty word means no statement and RS stays as it is. When overwriting, it
  // counts and sets RS to 0.
  const bool counts = !word.empty() || c.Overwrite;
  if (counts) s.RS = ReturnServiceKind(word);
  // Both reasons for stopping leave the date and the pair flag unread, so the two positions are
  // skipped.
  if (!counts || s.RS == 0) {
    c.Src.Skip(2);
    return;
  }
  // Replaces the ship-to account read at position 36, so it relies on the shipper's account having
  // been read before.
  s.ShipToParty.Account = s.ShipperParty.Account;
  const std::string date = c.Src.Text("");
  TDateTime when = 0;
  // "20240315" is split into 2024, 3 and 15. The length is tested first because substr throws when
  // it starts past the end; a short or impossible date gives 0.
  if (date.size() < 8 || !platform::TryEncodeDate(util::atoi(date.substr(0, 4)), util::atoi(date.substr(4, 2)),
                                        util::atoi(date.substr(6, 2)), when))
    when = 0;
  s.rele_date = when;
  // ParseHeader clears this before the record is read, so it can only be true for a header that
  // names a known return service.
  c.Order.ReturnPair = c.Src.Flag("");
}

void HeaderDeliveryConfirmation(C &c, const TFieldValue &v, const TStoreRule &) {
  // Merging or not makes no difference here: the kind is always set, and an empty field that reads
  // as 0 turns confirmation off.
  if (c.Package) SetDeliveryConfirmation(*c.Package, v.Int, c.Ship.CARRIER == 0);
}

void FreightAccount(C &c, const TFieldValue &v, const TStoreRule &r) {
  // CARRIER has to be settled before this row is reached. With 0, both the account and TRUCK_NO
  // are emptied, whatever the record gives.
  if (c.Ship.CARRIER != 0) {
    Store(c.Ship.NRV_ACCTNO, v, r);
    return;
  }
  c.Ship.NRV_ACCTNO.clear();
  c.Ship.TRUCK_NO.clear();
}

void Hundredweight(C &c, const TFieldValue &v, const TStoreRule &r) {
  if (c.Ship.CARRIER != 0)
    Store(c.Ship.CWT, v, r);
  else
    c.Ship.CWT = false;
}

// Positions 146 to 148: the first invoice line's FDA, NAFTA and net weight.
void FirstLineDetails(C &c, const TFieldValue &, const TStoreRule &) {
  TShipment &s = c.Ship;
  // Without a line to complete there is nothing to do; the last test also guards the call to
  // front() below.
  const bool wanted = c.Overwrite && !s.documents &&
                      (c.InvoiceIndicator >= 1 || s.ShipToParty.Country != "CA") && !s.InvoiceLines.empty();
  if (!wanted) {
    c.Src.Skip(3);
    return;
  }
  // This is the shipment's first line, normally the one HeaderInvoiceLine added from positions 64
  // to 73.
  TInvoiceLine &line = *s.InvoiceLines.front();
  line.FDA = c.Src.Flag("");
  // With CARRIER 0 only the FDA flag is taken, and the two skipped positions complete the three of
  // this block.
  if (s.CARRIER == 0) {
    c.Src.Skip(2);
    return;
  }
  line.NAFTA = c.Src.Int("");
  line.net_wgt = c.Src.Number("");
  // Uses the units read with the line itself: 3 units of 1.5 give 4.5. Without units or a net
  // weight, total_wgt is left alone.
  if (line.num_units > 0 && line.net_wgt > 0) line.total_wgt = line.num_units * line.net_wgt;
}

// Positions 149 to 155: dangerous goods of the carrier's own service.
void DangerousGoods(C &c, const TFieldValue &, const TStoreRule &r) {
  TShipment &s = c.Ship;
  // All four conditions are needed. When one fails, the IDG flag of the shipment is left as it
  // was, not cleared.
  const bool wanted = c.Overwrite && Setting("IDG", "Show IDG") && s.CARRIER == 0 && s.RS == 0;
  if (!wanted) {
    c.Src.Skip(7);
    return;
  }
  s.IDG = c.Src.Flag("");
  if (!s.IDG) {
    // Seven positions belong to this block: the flag, the type, the value and four texts. After
    // the flag six remain.
    c.Src.Skip(6);
    return;
  }
  // Relies on the package created at position 15.
  TPackage &p = *c.Package;
  p.DG_P_TYPE = static_cast<uint8_t>(c.Src.Int(""));
  p.DG_QVALUE = c.Src.Number("");
  // The order of the members is the order of the fields in the record. The row is merged, so an
  // empty text keeps what the order already had.
  for (std::string TOrder::*text : {&TOrder::DGSignatory, &TOrder::DGPlaceDate, &TOrder::DGText3, &TOrder::DGText4})
    Store(c.Order.*text, ReadValue(c.Src, ReadAs::Text, ""), {ReadAs::Text, r.Merge});
}

// Needs the header package to exist, and always uses up positions 159 to 161, as ReadDryIce skips
// what it does not read.
void HeaderDryIce(C &c, const TFieldValue &, const TStoreRule &) { ReadDryIce(*c.Package, c.Src); }

constexpr ReadAs T = ReadAs::Text, I = ReadAs::Integer, F = ReadAs::Flag, N = ReadAs::Number,
                 TF = ReadAs::TextFlag, B = ReadAs::Block;

// Position, version, (no mapped target), read, merged, where it goes, [set only when], [present when].
const THeaderRow kHeaderRecord[] = {
    {3, 2, nullptr, B, kMerged, FirstReference},
    {3, 2, nullptr, T, kDirect, Party<SH, &P::ShipperId>, nullptr, V2MultiShipper},
    {4, 2, nullptr, T, kMerged, Party<ST, &P::CustomerId>},
    {5, 2, nullptr, T, kMerged, Party<ST, &P::Name>},
    {6, 2, nullptr, T, kMerged, Party<ST, &P::Contact>},
    {7, 2, nullptr, T, kMerged, Party<ST, &P::Phone>},
    {8, 2, nullptr, T, kMerged, Address<ST, 1>},
    {9, 2, nullptr, T, kMerged, Address<ST, 2>},
    {10, 2, nullptr, T, kMerged, Address<ST, 3>},
    {11, 2, nullptr, T, kMerged, Party<ST, &P::Country>},
    {12, 2, nullptr, T, kMerged, Party<ST, &P::City>},
    {13, 2, nullptr, T, kMerged, Postal<ST>},
    {14, 2, nullptr, T, kMerged, Party<ST, &P::Province>},
    {14, 2, nullptr, B, kDirect, V2ConsolidationFlags, nullptr, V2MultiShipper},
    {14, 2, nullptr, B, kDirect, SuspendRule},
    {15, 2, nullptr, B, kMerged, ServiceAndPackage},  // 15-22
    {23, 2, nullptr, T, kMerged, Ship<&S::bill_opt>},
    {24, 2, nullptr, T, kMerged, Party<BT, &P::CustomerId>},
    {25, 2, nullptr, T, kMerged, Party<BT, &P::Name>},
    {26, 2, nullptr, T, kMerged, Party<BT, &P::Account>},
    {27, 2, nullptr, T, kMerged, Party<BT, &P::Contact>},
    {28, 2, nullptr, T, kMerged, Party<BT, &P::Phone>},
    {29, 2, nullptr, T, kMerged, Address<BT, 1>},
    {30, 2, nullptr, T, kMerged, Address<BT, 2>},
    {31, 2, nullptr, T, kMerged, Address<BT, 3>},
    {32, 2, nullptr, T, kMerged, Party<BT, &P::Country>},
    {33, 2, nullptr, T, kMerged, Postal<BT>},
    {34, 2, nullptr, T, kMerged, Party<BT, &P::City>},
    {35, 2, nullptr, T, kMerged, Party<BT, &P::Province>},
    {36, 2, nullptr, T, kMerged, Party<ST, &P::Account>},
    {37, 2, nullptr, N, kDirect, Package<&K::DECL_VAL>},
    {38, 2, nullptr, TF, kMerged, Ship<&S::sat_delv>},
    {39, 2, nullptr, N, kDirect, Package<&K::COD_AMT>},
    {40, 2, nullptr, T, kMerged, ExpressCOD, UseExpressCOD},
    {41, 2, nullptr, T, kMerged, Comments},
    {42, 2, nullptr, TF, kMerged, Ship<&S::adult_sig>},
    {43, 2, nullptr, TF, kMerged, Ship<&S::documents>},
    {44, 2, nullptr, T, kMerged, Ship<&S::invoice_no>},
    {45, 2, nullptr, T, kMerged, Party<ST, &P::TaxId>},
    {46, 2, nullptr, T, kMerged, BrokerOrDefault},
    {46, 2, nullptr, B, kDirect, SoldToDefaultRule},
    {47, 2, nullptr, B, kDirect, SoldToParty},  // 47-57
    {58, 2, nullptr, T, kMerged, Ship<&S::customs_d>},
    {59, 2, nullptr, T, kMerged, Ship<&S::inv_comm>},
    {60, 2, nullptr, T, kMerged, Currency},
    {61, 2, nullptr, T, kMerged, TermsOfSale},
    {62, 2, nullptr, TF, kMerged, Ship<&S::add_doc>},
    {63, 2, nullptr, B, kDirect, HeaderInvoiceLine},  // 63-73
    {73, 2, nullptr, B, kDirect, DocumentsOnlyRule},
    {74, 2, nullptr, T, kMerged, Reference<0>, FirstReferenceEmpty},
    {75, 2, nullptr, T, kMerged, Reference<1>},
    {76, 2, nullptr, T, kDirect, PackageReference<&K::REFERENCE1, &TOrder::DefaultPackageReference1>},
    {77, 2, nullptr, T, kDirect, PackageReference<&K::REFERENCE2, &TOrder::DefaultPackageReference2>},
    {78, 2, nullptr, T, kDirect, PackageReference<&K::REFERENCE3, &TOrder::DefaultPackageReference3>},
    {79, 2, nullptr, T, kDirect, PackageReference<&K::REFERENCE4, &TOrder::DefaultPackageReference4>},
    {80, 2, nullptr, T, kMerged, Party<SH, &P::ShipperId>, nullptr, NotV2MultiShipper},
    {81, 2, nullptr, T, kMerged, Party<SH, &P::Account>, nullptr, NotV2MultiShipper},
    {82, 2, nullptr, T, kMerged, Party<SH, &P::Name>, nullptr, NotV2MultiShipper},
    {83, 2, nullptr, T, kMerged, Party<SH, &P::Contact>, nullptr, NotV2MultiShipper},
    {84, 2, nullptr, T, kMerged, Party<SH, &P::Phone>, nullptr, NotV2MultiShipper},
    {85, 2, nullptr, T, kMerged, Party<SH, &P::Fax>, nullptr, NotV2MultiShipper},
    {86, 2, nullptr, T, kMerged, Address<SH, 1>, nullptr, NotV2MultiShipper},
    {87, 2, nullptr, T, kMerged, Address<SH, 2>, nullptr, NotV2MultiShipper},
    {88, 2, nullptr, T, kMerged, Address<SH, 3>, nullptr, NotV2MultiShipper},
    {89, 2, nullptr, T, kMerged, Party<SH, &P::Country>, nullptr, NotV2MultiShipper},
    {90, 2, nullptr, T, kMerged, Party<SH, &P::City>, nullptr, NotV2MultiShipper},
    {91, 2, nullptr, T, kMerged, Postal<SH>, nullptr, NotV2MultiShipper},
    {92, 2, nullptr, T, kMerged, Party<SH, &P::Province>, nullptr, NotV2MultiShipper},
    {93, 3, nullptr, T, kMerged, FirstNotifyEmail},
    {94, 3, nullptr, T, kMerged, Party<ST, &P::EmailText>},
    {95, 3, nullptr, TF, kMerged, Ship<&S::VRBL_CONF>},
    {96, 3, nullptr, TF, kMerged, Ship<&S::CSE>, MultiShipperEdition},
    {97, 3, nullptr, TF, kMerged, Ship<&S::CC>, MultiShipperEdition},
    {98, 3, nullptr, TF, kMerged, Ship<&S::US_DIRECT>, MultiShipperEdition},
    {99, 3, nullptr, B, kDirect, ReturnService},  // 99-101
    {102, 3, nullptr, T, kMerged, Ship<&S::decl_stmt>},
    {103, 3, nullptr, F, kDirect, Package<&K::CASH_ONLY>},
    {104, 3, nullptr, F, kDirect, Package<&K::ADD_HAND>},
    {105, 4, nullptr, T, kMerged, Party<SO, &P::Account>},
    {106, 4, nullptr, T, kMerged, Party<SO, &P::TaxId>},
    {107, 4, nullptr, T, kDirect, ConsolidationKindWord, ShowRLX},
    {108, 4, nullptr, T, kMerged, Ship<&S::PORT_CODE>, ShowRLX},
    {109, 4, nullptr, T, kMerged, Party<ST, &P::LocationId>},
    {110, 4, nullptr, I, kDirect, HeaderDeliveryConfirmation},
    {111, 4, nullptr, I, kMerged, Courier},
    {112, 4, nullptr, T, kMerged, FreightAccount},
    {113, 4, nullptr, T, kDirect, Ignored},  // the PRO number is proposed at completion
    {114, 4, nullptr, F, kMerged, Ship<&S::RES_IND>},
    {115, 4, nullptr, F, kMerged, Hundredweight},
    {116, 4, nullptr, T, kMerged, Party<ST, &P::EmailAsn>, WithASNService},
    {117, 4, nullptr, T, kMerged, Party<ST, &P::EmailText>, WithASNService},
    {118, 4, nullptr, T, kMerged, Ship<&S::EMAILASN3>, WithReturnService},
    {119, 4, nullptr, T, kMerged, Ship<&S::EMAILTEXT2>, WithReturnService},
    {120, 4, nullptr, T, kMerged, Party<ST, &P::exc_rmail>},
    {121, 4, nullptr, T, kMerged, Party<ST, &P::exc_smail>},
    {122, 4, nullptr, N, kMerged, TradequillAmount},
    {123, 4, nullptr, T, kMerged, Party<ST, &P::exc_curr>},
    {124, 4, nullptr, I, kMerged, Party<ST, &P::exc_rpct>},
    {125, 4, nullptr, T, kMerged, Party<ST, &P::exc_desc>},
    {126, 4, nullptr, T, kMerged, Party<ST, &P::exc_addc>},
    {127, 4, nullptr, T, kMerged, Party<DT, &P::CustomerId>},
    {128, 4, nullptr, T, kMerged, Party<DT, &P::Name>},
    {129, 4, nullptr, T, kMerged, Party<DT, &P::Account>},
    {130, 4, nullptr, T, kMerged, Party<DT, &P::Contact>},
    {131, 4, nullptr, T, kMerged, Party<DT, &P::Phone>},
    {132, 4, nullptr, T, kMerged, Address<DT, 1>},
    {133, 4, nullptr, T, kMerged, Address<DT, 2>},
    {134, 4, nullptr, T, kMerged, Address<DT, 3>},
    {135, 4, nullptr, T, kMerged, Party<DT, &P::Country>},
    {136, 4, nullptr, T, kMerged, Postal<DT>},
    {137, 4, nullptr, T, kMerged, Party<DT, &P::City>},
    {138, 4, nullptr, T, kMerged, Party<DT, &P::Province>},
    {139, 4, nullptr, T, kMerged, Party<DT, &P::Fax>},
    {140, 4, nullptr, T, kMerged, Party<DT, &P::TaxId>},
    {141, 4, nullptr, I, kMerged, Ship<&S::BILL_FRT>},
    {142, 4, nullptr, I, kMerged, Ship<&S::BILL_DT>},
    {143, 4, nullptr, F, kDirect, Package<&K::DG_EXEMPT>},
    {144, 4, nullptr, T, kMerged, Ship<&S::AES>},
    {145, 4, nullptr, T, kMerged, Ship<&S::EMAILASN2>, WithReturnService},
    {146, 5, nullptr, B, kDirect, FirstLineDetails},  // 146-148
    {149, 5, nullptr, B, kMerged, DangerousGoods},    // 149-155
    {156, 5, nullptr, I, kDirect, Cartons},
    {157, 5, nullptr, T, kDirect, Ship<&S::ws_id>},
    {158, 5, nullptr, T, kDirect, Ship<&S::isc_types>},
    {159, 5, nullptr, B, kDirect, HeaderDryIce},  // 159-161
    {162, 5, nullptr, F, kDirect, Ship<&S::CARBON>},
    {163, 5, nullptr, F, kDirect, Package<&K::QUILLANCE>},
    {164, 5, nullptr, F, kDirect, Ship<&S::LGP>, Pallet},
    {165, 5, nullptr, F, kDirect, Ship<&S::LGS>, Pallet},
};

}  // namespace

std::span<const THeaderRow> HeaderRecordLayout() { return kHeaderRecord; }

// Reads one header into the current shipment and then applies the completion rules, whose order
// must be kept. Overwrite decides whether the header package is appended, and whether invoice
// lines and dangerous goods are taken from the record.
void TOrder::ParseHeader(const std::string &Reference0, int32_t Version, bool Overwrite) {
  if (!CurrentShipment) return;
  TShipment &ship = *CurrentShipment;
  // A return pair belongs to the order whose header asks for it, never to the next one.
  ReturnPair = false;
  const bool mapped = SourceIsODBC;
  // Both sources are built, but only the one picked by mapped is handed to the context.
  TOrderFileSource fileSource(*this);
  TMapRowSource rowSource(*this, 1);
  THeaderContext c(mapped ? static_cast<TRecordSource &>(rowSource) : fileSource, *this, ship);
  // Version 0 marks a mapped row, so the tests for particular file versions do not match it.
  c.Version = mapped ? 0 : Version;
  c.Overwrite = Overwrite;
  c.Reference0 = Reference0;
  ReadFields(c, mapped ? MappedHeaderLayout() : HeaderRecordLayout());
  // A mapped row has no file version and gets no header package, so these two rules apply to
  // order-file records only.
  if (!mapped) {
    // Comes before JoinOpenConsolidation, which acts on the RLX value set here.
    ConsolidateOlderHeader(ship, c.Version);
    // Gives the header package away; c.Package is null from here on.
    PlaceHeaderPackage(ship, std::move(c.Package), Overwrite);
  }
  ApplyShipperDefaults(ship);
  // Looks up the lane by the shipper's country, so the shipper defaults have to be in place first.
  ApplyDefaultServiceLevel(ship, ReturnPair);
  JoinOpenConsolidation(ship);
  ApplyFreightShipperName(ship);
}
