#pragma once
// The steps an order's completion takes that live in other units: service
// selection and billing, rating, the carrier's rules, freight numbers, the
// print dispatcher and the after-save updates, beside the numbering and the
// saving. Each is one replaceable function, so that the units still to come
// are wired in at exactly one place and tests can stand in for any of them.
//
// A step whose unit is not in the build yet does nothing and says so in the
// log once; it never reports a result it did not produce (no rules checked
// means no broken rule, no rating means the charges the order brought).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/services.h"

class TShipment;

// The broken rules of one validation: messages and their codes, same index.
struct TRuleMessages {
  std::vector<std::string> Messages;
  std::vector<std::string> Codes;
};

// One print request of a saved shipment, as the dispatcher takes it.
struct TPrintRequest {
  enum class Kind { ConsolidationChild, FreightShipment, Shipment, DGDocuments, ExportDeclaration, ShipReceipt };
  Kind What = Kind::Shipment;
  std::vector<std::string> Paths;  // table paths in the dispatcher's order
  int32_t ShipmentId = 0;
  bool PrintInvoice = false;
  int32_t InvoiceCopies = 0;
  bool SkipCODTag = false;       // ordinary shipments
  bool SkipKeyEntryForCSE = false;
  bool SkipKeyEntryForCC = false;
  std::string DGSignatory, DGPlaceDate, DGText3, DGText4;  // DG documents
  int32_t DGDocType = 0;
  bool DGExempt = false;
  bool Metric = false;  // receipt
};

struct TOrderCompletionSteps {
  // Service selection and billing.
  std::function<void(TShipment &)> ResolveBilling;
  std::function<void(TShipment &)> SelectAvailableService;
  // Electronic invoices: the shipper's option and the destination's consent.
  std::function<bool(std::string_view ShipperId, bool UseMain)> ShipperUsesElectronicInvoice;
  std::function<bool(std::string_view Country)> CountryAllowsEInvoice;
  // Rating: local rating of a parcel shipment, the weights alone, the parcel
  // engine (set-up, service check under "VelmarchNB", rates) and the freight
  // engine (freight shipper, class, rates).
  std::function<void(TShipment &)> RateShipment;
  std::function<void(TShipment &)> CalcWeights;
  std::function<void(TShipment &, TServiceSlot Slot)> RateUSShipment;
  std::function<void(TShipment &)> RateLTLShipment;
  // The carrier's rules: parcel rules (the further rules only when the first
  // found nothing), and for other couriers the PRO number proposal with the
  // cross-border rules.
  std::function<void(TShipment &, TRuleMessages &)> ValidateParcel;
  std::function<void(TShipment &, TRuleMessages &, bool AutoPrint)> ValidateCrossBorder;
  // Numbering and saving; every one answers whether it worked.
  std::function<int32_t(std::string *Error)> NextShipmentID;
  std::function<bool(TShipment &, bool OnlyIds, std::string *Error)> AssignNumbers;
  std::function<bool(TShipment &, std::string_view Dir)> SaveShipment;
  std::function<bool(TShipment &, std::string_view Dir)> SaveOverwritingByReference;
  // Records the PRO number (and an LTL number) of a cross-border shipment
  // about to be printed; false, with Error, when it could not.
  std::function<bool(TShipment &, std::string *Error)> CommitPRONumber;
  // Printing and the after-save updates of a printed shipment.
  std::function<void(const TPrintRequest &)> Print;
  std::function<int32_t(std::string_view ShipperCountry, std::string_view ShipToCountry, std::string_view Service)>
      DGDocumentType;
  // TrackOutFrom: -1 the first time; else where the tracking output's lines
  // of an interrupted try begin (after_save_updates.h).
  std::function<void(std::string_view ShipmentPath, std::string_view PackagePath, int32_t ShipmentId,
                     int64_t TrackOutFrom)>
      AfterShipmentSaved;
  // The mailing-list engine's ship-to postal check; true when it added a message (to Messages alone).
  std::function<bool(TShipment &, TRuleMessages &)> ValidateShipToPostal;
};

// The steps in use; starts with the program's own.
TOrderCompletionSteps &OrderCompletionSteps();
// The program's own steps (what OrderCompletionSteps() starts with).
TOrderCompletionSteps ProgramCompletionSteps();
