#pragma once
// Shipping terms: bill-option codes normalised into payer codes, their display
// texts, the return-service kinds, the Incoterms and the mailing-list field names.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The return-service kind the service lookup expects for a shipment's RS code:
// 2->3, 3->4, 4->1, 5->5, 6->2, other codes 0.
int32_t ReturnServiceKind(int32_t code);

// French when the language is exactly "FR", else English.
std::string PickTermText(std::string_view language, std::string_view english, std::string_view french);

// Display text of a freight-term code; empty for an unknown code.
std::string FreightTermText(std::string_view code, std::string_view language, bool withPrefix);

// Payer codes: 0 not set, 1 shipper, 2 receiver, 3 third party.
// crossBorder: the low byte of the shipment's courier code. Answers the
// normalised bill option and sets the two payer codes; an unknown bill option
// answers "" and leaves the payer codes as the caller had them.
std::string NormalizeBillOption(uint8_t crossBorder, std::string_view shipToCountry, std::string_view billOption,
                                int32_t &freightPayer, int32_t &dutiesPayer);

struct TIncoterm {
  const char *Code;
  const char *English;
  const char *French;
};
// Row 0 (empty code) stands for no term.
extern const std::array<TIncoterm, 15> IncotermsTable;
// True when code is one of the 15 codes (the empty code included).
bool IsIncotermCode(std::string_view code);

// The 46 field names of a mailing-list customer record, in record order.
extern const std::array<const char *, 46> MailListFieldNames;
