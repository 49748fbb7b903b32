#pragma once
// Canadian sales taxes of one rate set. Rates are percentages under charge
// codes of ADD_CHRG ("GST_TAX", "HST_TAX", ...); every tax is rounded up to the
// cent. The rules follow today's date (the injectable clock), not the ship date.
#include <cstdint>
#include <string_view>

struct TSalesTaxes {
  double GST = 0, QST = 0, HST = 0, PST = 0;  // PST stays 0
  double Total() const { return GST + QST + HST + PST; }
};

// No tax unless the settings shipper is in Canada. DeclaredValueCharge is
// taken and not used, as the host's callers pass it.
void ComputeSalesTaxes(std::string_view OriginProvince, std::string_view DestinationProvince,
                       std::string_view DestinationCountry, double Amount, double DeclaredValueCharge,
                       double &GST, double &QST, double &HST, double &PST);

// The taxes of BaseRate + AccessorialTotal with their total and the grand
// total. BillFrt is the shipment's BILL_FRT: 2 (receiver) and 3 (third party)
// make both totals 0.
void ComputeTaxesAndTotal(std::string_view OriginProvince, std::string_view DestinationProvince,
                          std::string_view DestinationCountry, double BaseRate, double AccessorialTotal,
                          double DeclaredValueCharge, uint8_t BillFrt, TSalesTaxes &Taxes, double &TaxTotal,
                          double &GrandTotal);
