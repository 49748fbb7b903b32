/*
 * Computes the Canadian sales taxes on a rated amount and the totals that include them.
 * ComputeTaxesAndTotal adds base rate and accessorials and hands the sum to ComputeSalesTaxes,
 * which reads its percentages from one opening of ADD_CHRG. The destination decides between a
 * harmonized code and the federal one, and an origin in Quebec can add QST. SystemSettings must be
 * set before either call.
 */
#include "rating/sales_taxes.h"

#include <string>

#include "config/settings.h"
#include "config/zones_tables.h"
#include "platform/dates.h"
#include "rating/charge_codes.h"

namespace {

// Harmonized rates replaced the federal tax in some provinces, some of them
// only from the 2010-07-01 switch.
enum class TWhen { Always, Before2010Switch, From2010Switch };

struct THarmonizedRow {
  const char *Province;
  TWhen When;
  const char *Code;
};

// A province without a row for the current period, such as ON before the switch, falls to the
// federal tax.
const THarmonizedRow kHarmonized[] = {
    {"NF", TWhen::Always, "HST_TAX"},           {"NB", TWhen::Always, "HST_TAX"},
    {"NS", TWhen::Before2010Switch, "HST_TAX"}, {"NS", TWhen::From2010Switch, "SHST_TAX"},
    {"ON", TWhen::From2010Switch, "OHST_TAX"},  {"PE", TWhen::Always, "PHST_TAX"},
};

bool AfterTheSwitch() {
  TDateTime switchDay = 0;
  platform::TryEncodeDate(2010, 7, 1, switchDay);
  return platform::Today() >= switchDay;
}

// The harmonized code of a Canadian province today, or null for the federal tax.
const char *HarmonizedCode(std::string_view province) {
  const bool after = AfterTheSwitch();
  for (const THarmonizedRow &row : kHarmonized) {
    if (province != row.Province) continue;
    // For a dated row both sides must agree: with after true, the first NS row gives false == true
    // and is passed over, the second matches and gives SHST_TAX.
    if (row.When == TWhen::Always || (row.When == TWhen::From2010Switch) == after) return row.Code;
  }
  return nullptr;
}

double Tax(DATA4 rates, double amount, const char *code) { return PercentOf(amount, ChargeByCode(rates, code)); }

}  // namespace

void ComputeSalesTaxes(std::string_view OriginProvince, std::string_view DestinationProvince,
                       std::string_view DestinationCountry, double Amount, double, double &GST, double &QST,
                       double &HST, double &PST) {
  GST = QST = HST = PST = 0;
  if (SystemSettings->ShipperInfo->Country != "CA") return;
  // The codes of ADD_CHRG, as AddChrgByCode reads them, from one opening of the table.
  TRatingTable rates("ADD_CHRG", "code");
  const bool toCanada = DestinationCountry == "CA";
  // The threshold is looked up only for shipments leaving Canada; an amount equal to it is already
  // untaxed.
  const bool belowExportThreshold = !toCanada && Amount < ChargeByCode(rates, "TAX_THRES");
  if (toCanada) {
    if (const char *code = HarmonizedCode(DestinationProvince))
      HST = Tax(rates, Amount, code);
    else
      GST = Tax(rates, Amount, "GST_TAX");
  } else if (belowExportThreshold) {
    GST = Tax(rates, Amount, "GST_TAX");
  }
  // QST comes on top of GST, both taken on the same Amount, so neither tax is taxed by the other.
  // ON to QC bears GST alone.
  if (OriginProvince == "QC" && ((toCanada && DestinationProvince == "QC") || belowExportThreshold))
    QST = Tax(rates, Amount, "QST_TAX");
}

void ComputeTaxesAndTotal(std::string_view OriginProvince, std::string_view DestinationProvince,
                          std::string_view DestinationCountry, double BaseRate, double AccessorialTotal,
                          double DeclaredValueCharge, uint8_t BillFrt, TSalesTaxes &Taxes, double &TaxTotal,
                          double &GrandTotal) {
  const double amount = BaseRate + AccessorialTotal;
  ComputeSalesTaxes(OriginProvince, DestinationProvince, DestinationCountry, amount, DeclaredValueCharge, Taxes.GST,
                    Taxes.QST, Taxes.HST, Taxes.PST);
  // Only the totals are cleared; Taxes keeps the amounts computed above.
  if (BillFrt == 2 || BillFrt == 3) {
    TaxTotal = GrandTotal = 0;
    return;
  }
  TaxTotal = Taxes.Total();
  GrandTotal = TaxTotal + amount;
}
