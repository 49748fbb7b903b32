/*
 * Holds the settings catalogue as one constant table and answers questions about it: the whole
 * table as a view, one row by section and key, and a readable name for a kind. Each row gives the
 * source file, section, key, value kind and default text, so a setting is added or changed here as
 * data. The functions read the same immutable table, keep no other state and need no order of
 * calls. Nothing here opens an INI file or converts a default; callers receive the rows as text
 * and interpret them by kind.
 */
#include "config/settings_catalogue.h"

#include <string_view>

#include "platform/utility.h"

namespace {

using F = SettingFile;
using K = SettingKind;

// Kinds and defaults as the host application uses them; keys the host alone
// reads are bound as BoundOnly so that the set matches the host's.
constexpr SettingRow kCatalogue[] = {
    // TOLVARIN.INI [System Settings]
    {F::Host, "System Settings", "VelmarchNB", K::Boolean, "false"},
    {F::Host, "System Settings", "QORRetail", K::Boolean, "false"},
    {F::Host, "System Settings", "Mode", K::Code, "0"},
    {F::Host, "System Settings", "MultiShipper", K::Boolean, "false"},
    {F::Host, "System Settings", "Reseller", K::Boolean, "false"},
    {F::Host, "System Settings", "Reseller POS Mode", K::ResellerPOSCode, "0"},
    {F::Host, "System Settings", "Tradequill", K::Boolean, "false"},
    {F::Host, "System Settings", "Language", K::String, "US"},
    {F::Host, "System Settings", "Print Receipt Tramble Regular", K::Boolean, "false"},
    {F::Host, "System Settings", "Print RS PRL Receipt", K::Boolean, "true"},
    {F::Host, "System Settings", "Print Receipt Velmarch", K::Boolean, "false"},
    {F::Host, "System Settings", "Kelvadra Total Weight", K::Boolean, "false"},
    {F::Host, "System Settings", "Allow EAS Discounts", K::Boolean, "false"},
    // TOLVARIN.INI [System settings]
    {F::Host, "System settings", "Default Domestic SrvLvl", K::String, "EXPRESS"},
    {F::Host, "System settings", "Default International SrvLvl", K::String, "EXPRESS"},
    {F::Host, "System settings", "Default U.S.A. SrvLvl", K::String, "EXPRESS"},
    {F::Host, "System settings", "Default NACB SrvLvl", K::String, "SKYVAULT"},
    {F::Host, "System settings", "Show NACB", K::Boolean, "false"},
    // TOLVARIN.INI [System Settings]
    {F::Host, "System Settings", "Use Mail List Bill Opt", K::Boolean, "false"},
    {F::Host, "System Settings", "Use Mail List Ref Opt", K::Boolean, "false"},
    {F::Host, "System Settings", "Use Mail List Srv Lvl", K::Boolean, "false"},
    {F::Host, "System Settings", "Dry Ice", K::Boolean, "false"},
    {F::Host, "System Settings", "Default to Dry Ice", K::Boolean, "false"},
    {F::Host, "System Settings", "Default Dry Ice Weight", K::Integer, "0"},
    {F::Host, "System Settings", "Default Dry Ice Unit", K::Integer, "1"},
    {F::Host, "System Settings", "Validate Reseller Reference", K::Boolean, "false"},
    {F::Host, "System Settings", "Section 321", K::Boolean, "false"},
    {F::Host, "System Settings", "Default Package Type", K::Integer, "0"},
    {F::Host, "System Settings", "Delivery Conf Always On", K::Boolean, "false"},
    {F::Host, "System Settings", "Default Delivery Conf", K::Integer, "2"},
    {F::Host, "System Settings", "Force SR", K::Boolean, "false"},
    {F::Host, "System Settings", "EnableEmail", K::Boolean, "true"},
    {F::Host, "System Settings", "Visual Rate Source", K::RateSource, "0"},
    {F::Host, "System Settings", "RS Temporary Level", K::Integer, "0"},
    {F::Host, "System Settings", "Freight Default", K::Boolean, "true"},
    {F::Host, "System Settings", "Freight ALN", K::String, ""},
    {F::Host, "System Settings", "Freight UID", K::String, ""},
    {F::Host, "System Settings", "Freight PWD", K::String, ""},
    {F::Host, "System Settings", "Freight URL", K::String, ""},
    {F::Host, "System Settings", "Processing Type", K::BoundOnly, ""},
    {F::Host, "System Settings", "PrintConsList", K::BoundOnly, ""},
    {F::Host, "System Settings", "ZebraPrinter", K::BoundOnly, ""},
    {F::Host, "System Settings", "WXMEnable", K::BoundOnly, ""},
    {F::Host, "System Settings", "Enable Suspend for KQ", K::BoundOnly, ""},
    {F::Host, "System Settings", "Print Date On Label", K::BoundOnly, ""},
    {F::Host, "System Settings", "Validate New BOL", K::BoundOnly, ""},
    {F::Host, "System Settings", "COS", K::BoundOnly, ""},
    {F::Host, "System Settings", "ISC", K::BoundOnly, ""},
    {F::Host, "System Settings", "CopyPakRef", K::BoundOnly, ""},
    {F::Host, "System Settings", "Brockwel", K::BoundOnly, ""},
    {F::Host, "System Settings", "GroupMCIByHarmCode", K::BoundOnly, ""},
    {F::Host, "System Settings", "Default SPL", K::BoundOnly, ""},
    {F::Host, "System Settings", "MPLD Days", K::BoundOnly, ""},
    {F::Host, "System Settings", "MPLD Over Ride", K::BoundOnly, ""},
    {F::Host, "System Settings", "Load Customer Refs 1", K::BoundOnly, ""},
    {F::Host, "System Settings", "Load Customer Refs 2", K::BoundOnly, ""},
    {F::Host, "System Settings", "Ship Ref1 Type Code", K::BoundOnly, ""},
    {F::Host, "System Settings", "Ship Ref2 Type Code", K::BoundOnly, ""},
    {F::Host, "System Settings", "Server Based Rates", K::BoundOnly, ""},
    {F::Host, "System Settings", "Pass Ship Ref", K::BoundOnly, ""},
    {F::Host, "System Settings", "Auto Email", K::BoundOnly, ""},
    {F::Host, "System Settings", "Enable LID", K::BoundOnly, ""},
    {F::Host, "System Settings", "Auto Save Customer", K::BoundOnly, ""},
    {F::Host, "System Settings", "Always Key Entry", K::BoundOnly, ""},
    {F::Host, "System Settings", "Use US Exchange", K::BoundOnly, ""},
    {F::Host, "System Settings", "Screen Flicks Main", K::BoundOnly, ""},
    {F::Host, "System Settings", "Screen Flicks Invoice", K::BoundOnly, ""},
    {F::Host, "System Settings", "Customer Lookup Stop", K::BoundOnly, ""},
    {F::Host, "System Settings", "Reference Lookup Stop", K::BoundOnly, ""},
    {F::Host, "System Settings", "No EOD Grid", K::BoundOnly, ""},
    {F::Host, "System Settings", "PrintQORManifest", K::BoundOnly, ""},
    {F::Host, "System Settings", "I Am A Server", K::BoundOnly, ""},
    {F::Host, "System Settings", "Consolidation", K::BoundOnly, ""},
    {F::Host, "System Settings", "Scale Settings", K::BoundOnly, ""},
    {F::Host, "System Settings", "USB Scale Vid", K::BoundOnly, ""},
    {F::Host, "System Settings", "Scale Type", K::BoundOnly, ""},
    {F::Host, "System Settings", "Scale Port", K::BoundOnly, ""},
    {F::Host, "System Settings", "Scanner Port", K::BoundOnly, ""},
    {F::Host, "System Settings", "Castlemere", K::BoundOnly, ""},
    {F::Host, "System Settings", "CasMethod", K::BoundOnly, ""},
    {F::Host, "System Settings", "SystemPassword", K::BoundOnly, ""},
    {F::Host, "System Settings", "Kestrelway", K::BoundOnly, ""},
    {F::Host, "System Settings", "ReindexEOD", K::BoundOnly, ""},
    {F::Host, "System Settings", "Vigilon", K::BoundOnly, ""},
    {F::Host, "System Settings", "Default to Vigilon", K::BoundOnly, ""},
    {F::Host, "System Settings", "EOD Over Ride", K::BoundOnly, ""},
    {F::Host, "System Settings", "Print Invoice Selection", K::BoundOnly, ""},
    {F::Host, "System Settings", "ODBC KVT Ship Overwrite", K::BoundOnly, ""},
    {F::Host, "System Settings", "Allow reprint", K::BoundOnly, ""},
    {F::Host, "System Settings", "Label Bitmap", K::BoundOnly, ""},
    {F::Host, "System Settings", "ERC", K::BoundOnly, ""},
    {F::Host, "System Settings", "Freight", K::BoundOnly, ""},
    {F::Host, "System Settings", "No Default Sold To", K::BoundOnly, ""},
    {F::Host, "System Settings", "PickupTypeSelected", K::BoundOnly, ""},
    {F::Host, "System Settings", "PickupLocation", K::BoundOnly, ""},
    {F::Host, "System Settings", "PickupTime", K::BoundOnly, ""},
    {F::Host, "System Settings", "PickupDate", K::BoundOnly, ""},
    {F::Host, "System Settings", "PickupMessage", K::BoundOnly, ""},
    {F::Host, "System Settings", "LastPortTested", K::BoundOnly, ""},
    {F::Host, "System Settings", "LookupByRef", K::BoundOnly, ""},
    {F::Host, "System Settings", "ClosingTime", K::BoundOnly, ""},
    {F::Host, "System Settings", "ReadyTime", K::BoundOnly, ""},
    {F::Host, "System Settings", "OldBook1", K::BoundOnly, ""},
    {F::Host, "System Settings", "OldBook2", K::BoundOnly, ""},
    {F::Host, "System Settings", "MultiAccount", K::BoundOnly, ""},
    {F::Host, "System Settings", "FirstUse", K::BoundOnly, ""},
    {F::Host, "System Settings", "UseDefault", K::BoundOnly, ""},
    {F::Host, "System Settings", "UseNACBDefault", K::BoundOnly, ""},
    {F::Host, "System Settings", "PrintRSCReceipt", K::BoundOnly, ""},
    {F::Host, "System Settings", "ShowSetupScreen", K::BoundOnly, ""},
    {F::Host, "System Settings", "CommissionStep", K::BoundOnly, ""},
    {F::Host, "System Settings", "Cons No CustId", K::BoundOnly, ""},
    {F::Host, "System Settings", "No Diags", K::BoundOnly, ""},
    {F::Host, "System Settings", "AddCustIdtoRef", K::BoundOnly, ""},
    {F::Host, "System Settings", "Default Address to Residential", K::BoundOnly, ""},
    {F::Host, "System Settings", "Auto Delete", K::BoundOnly, ""},
    {F::Host, "System Settings", "Auto Delete Days", K::BoundOnly, ""},
    {F::Host, "System Settings", "ShowHints", K::BoundOnly, ""},
    {F::Host, "System Settings", "Use Outlook E-Mail List", K::BoundOnly, ""},
    {F::Host, "System Settings", "PrintInvoice", K::BoundOnly, ""},
    {F::Host, "System Settings", "Upload Program", K::BoundOnly, ""},
    {F::Host, "System Settings", "Default RS Service Level", K::BoundOnly, ""},
    {F::Host, "System Settings", "Default In RS Mode", K::BoundOnly, ""},
    {F::Host, "System Settings", "Default In RS Mode NACB", K::BoundOnly, ""},
    {F::Host, "System Settings", "Default Auto Returns", K::BoundOnly, ""},
    {F::Host, "System Settings", "Rebandry", K::BoundOnly, ""},
    // TOLVARIN.INI [Rating Options]
    {F::Host, "Rating Options", "Standard US Direct", K::Boolean, "false"},
    {F::Host, "Rating Options", "USSaver", K::Boolean, "false"},
    {F::Host, "Rating Options", "IntlSaver", K::Boolean, "false"},
    {F::Host, "Rating Options", "Add Fuel Surcharge", K::Boolean, "false"},
    // TOLVARIN.INI [COD Options]
    {F::Host, "COD Options", "Use Express COD", K::Boolean, "true"},
    {F::Host, "COD Options", "Use Tagless COD", K::Boolean, "true"},
    {F::Host, "COD Options", "COD Reference Mapping", K::Integer, "0"},
    // TOLVARIN.INI [Invoice]
    {F::Host, "Invoice", "CaptureInvoice", K::Boolean, "true"},
    {F::Host, "Invoice", "CaptureNACBInvoice", K::Boolean, "true"},
    {F::Host, "Invoice", "Electronic Customs Docs", K::Boolean, "false"},
    {F::Host, "Invoice", "EOD NACB Invoices", K::Boolean, "false"},
    // TOLVARIN.INI [Direct To Eltron Setup]
    {F::Host, "Direct To Eltron Setup", "Length", K::Integer, "8"},
    // TOLVARIN.INI [Printer Setup]
    {F::Host, "Printer Setup", "PackagePrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "CommInvoicePrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "KeyentryPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "ARSLabelPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "ARSManifestPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "ECODReceiptPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "ShipReceiptPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "EodPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "ReportPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "PickupSummaryPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "RLXPackagePrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "IntlReturnsPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "IDGDocumentPrinter", K::String, "Windows Default"},
    {F::Host, "Printer Setup", "codPrinter", K::String, "<< none >>"},
    {F::Host, "Printer Setup", "fcodxpressPrinter", K::String, "<< none >>"},
    {F::Host, "Printer Setup", "PkgPrintType", K::Integer, kDefaultPrintType},
    {F::Host, "Printer Setup", "InvPrintType", K::Integer, kDefaultPrintType},
    {F::Host, "Printer Setup", "KeyPrintType", K::Integer, kDefaultPrintType},
    {F::Host, "Printer Setup", "PSBPrintType", K::Integer, kDefaultPrintType},
    {F::Host, "Printer Setup", "ECODReceiptPrintType", K::Integer, kDefaultPrintType},
    {F::Host, "Printer Setup", "ShipReceiptPrintType", K::Integer, kDefaultPrintType},
    {F::Host, "Printer Setup", "IDGPrintType", K::Integer, "1"},
    {F::Host, "Printer Setup", "Invoice Copies", K::Integer, "1"},
    {F::Host, "Printer Setup", "KeyEntry Copies", K::Integer, "1"},
    {F::Host, "Printer Setup", "BOL/Line Haul Summary Copies", K::Integer, "3"},
    {F::Host, "Printer Setup", "Laser IATA Declaration Copies", K::Integer, "3"},
    {F::Host, "Printer Setup", "TDG Shipping Documents Copies", K::Integer, "1"},
    {F::Host, "Printer Setup", "RLX No Over Label", K::Boolean, "false"},
    // TOLVARIN.INI [AutoImport]
    {F::Host, "AutoImport", "ImportPath", K::String, ""},
    {F::Host, "AutoImport", "TrackOut", K::Boolean, "true"},
    {F::Host, "AutoImport", "TrackOutPath", K::String, ""},
    {F::Host, "AutoImport", "AutoPrint", K::Boolean, "true"},
    {F::Host, "AutoImport", "SaveErrors", K::Boolean, "true"},
    {F::Host, "AutoImport", "OverwriteOrder", K::Boolean, "false"},
    // TOLVARIN.INI [Shipments Setup]
    {F::Host, "Shipments Setup", "ReleaseDate", K::Date, kDefaultToday},
    // TOLVARIN.INI [IDG]
    {F::Host, "IDG", "Default Title of Signatory", K::String, ""},
    {F::Host, "IDG", "Default Place", K::String, ""},
    // TOLVARIN.INI [Rating Options]
    {F::Host, "Rating Options", "UseEconomy", K::BoundOnly, ""},
    // TOLVARIN.INI [COD Options]
    {F::Host, "COD Options", "Use COD", K::BoundOnly, ""},
    {F::Host, "COD Options", "Collect Cash Only", K::BoundOnly, ""},
    // TOLVARIN.INI [Invoice]
    {F::Host, "Invoice", "Reference Mapping", K::BoundOnly, ""},
    {F::Host, "Invoice", "Show Additional", K::BoundOnly, ""},
    {F::Host, "Invoice", "Default Document Declaration", K::BoundOnly, ""},
    {F::Host, "Invoice", "DefaultInvoiceCurrencyType", K::BoundOnly, ""},
    {F::Host, "Invoice", "DefaultInvoiceCountryOfOrigin", K::BoundOnly, ""},
    {F::Host, "Invoice", "B13A Summary Number", K::BoundOnly, ""},
    // TOLVARIN.INI [Return Settings]
    {F::Host, "Return Settings", "Show ARS", K::BoundOnly, ""},
    // TOLVARIN.INI [Shipper Information]
    {F::Host, "Shipper Information", "StreetNumber", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "StreetName", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "StreetType", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "AddressLine3", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "StreetDirectionPrefix", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "StreetDirectionSuffix", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "AddressFloor", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "AddressUnit", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "ShipCharge", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "QORAccount", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "Email", K::BoundOnly, ""},
    {F::Host, "Shipper Information", "CompanyName", K::BoundOnly, ""},
    // TOLVARIN.INI [Export File Options]
    {F::Host, "Export File Options", "CreateFile", K::BoundOnly, ""},
    {F::Host, "Export File Options", "IncludeVoid", K::BoundOnly, ""},
    {F::Host, "Export File Options", "ShipmentOnly", K::BoundOnly, ""},
    // TOLVARIN.INI [ODProcess]
    {F::Host, "ODProcess", "ProcessTypes", K::BoundOnly, ""},
    {F::Host, "ODProcess", "ExitApp", K::BoundOnly, ""},
    {F::Host, "ODProcess", "ProcessApp", K::BoundOnly, ""},
    // TOLVARIN.INI [ODTRIGGER]
    {F::Host, "ODTRIGGER", "Date", K::BoundOnly, ""},
    {F::Host, "ODTRIGGER", "Random", K::BoundOnly, ""},
    {F::Host, "ODTRIGGER", "Offset", K::BoundOnly, ""},
    // TOLVARIN.INI [Version Info]
    {F::Host, "Version Info", "Rate Version", K::BoundOnly, ""},
    {F::Host, "Version Info", "US Rate Version", K::BoundOnly, ""},
    {F::Host, "Version Info", "Velquist Version", K::BoundOnly, ""},
    {F::Host, "Version Info", "ZQM Version", K::BoundOnly, ""},
    {F::Host, "Version Info", "TV32 Version", K::BoundOnly, ""},
    {F::Host, "Version Info", "OS Version", K::BoundOnly, ""},
    {F::Host, "Version Info", "OS Name", K::BoundOnly, ""},
    {F::Host, "Version Info", "Version Change", K::BoundOnly, ""},
    // TOLVARIN.INI [ASYNC]
    {F::Host, "ASYNC", "Port", K::BoundOnly, ""},
    {F::Host, "ASYNC", "Gateway", K::BoundOnly, ""},
    {F::Host, "ASYNC", "PhoneNumber", K::BoundOnly, ""},
    {F::Host, "ASYNC", "HostIP", K::BoundOnly, ""},
    {F::Host, "ASYNC", "User", K::BoundOnly, ""},
    {F::Host, "ASYNC", "Modem", K::BoundOnly, ""},
    {F::Host, "ASYNC", "DialPrefix", K::BoundOnly, ""},
    {F::Host, "ASYNC", "AutoCheck", K::BoundOnly, ""},
    {F::Host, "ASYNC", "Prompt", K::BoundOnly, ""},
    {F::Host, "ASYNC", "MailboxID", K::BoundOnly, ""},
    // TOLVARIN.INI [Direct To Eltron Setup]
    {F::Host, "Direct To Eltron Setup", "Port", K::BoundOnly, ""},
    {F::Host, "Direct To Eltron Setup", "Darkness", K::BoundOnly, ""},
    {F::Host, "Direct To Eltron Setup", "Speed", K::BoundOnly, ""},
    // TOLVARIN.INI [Printer Setup]
    {F::Host, "Printer Setup", "RLXPackagePrinterLeftMargin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "ShipmentIDBarcodePrinter", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "ThermalPrinterShowSideBar", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "ThermalPrinterSideBarMargin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "Daily Manifest Copies", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "COS Summary Copies", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "Pallet Label Copies", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "Left Margin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "PrintPalletCode", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "Invoice Header", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "DG Dom Ground Top Margin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "DG Dom Ground Left Margin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "DG Dom 500kg Top Margin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "DG Dom 500kg Left Margin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "DG CB Ground Top Margin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "DG CB Ground Left Margin", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "US COD Printer", K::BoundOnly, ""},
    {F::Host, "Printer Setup", "Use New COD", K::BoundOnly, ""},
    // TOLVARIN.INI [Package]
    {F::Host, "Package", "Package Reference Mapping", K::BoundOnly, ""},
    // TOLVARIN.INI [EOD Custom Reports]
    {F::Host, "EOD Custom Reports", "DailyReport", K::StringList, ""},
    {F::Host, "EOD Custom Reports", "WeeklyReport", K::StringList, ""},
    // TOLVARIN.INI [ODBC Settings]
    {F::Host, "ODBC Settings", "Use Auto Refresh", K::BoundOnly, ""},
    {F::Host, "ODBC Settings", "Auto Refresh", K::BoundOnly, ""},
    // TOLVARIN.INI [Internet Settings]
    {F::Host, "Internet Settings", "ISP Access - Hang Up When Finished", K::BoundOnly, ""},
    {F::Host, "Internet Settings", "Proxy Address", K::BoundOnly, ""},
    {F::Host, "Internet Settings", "Proxy Port", K::BoundOnly, ""},
    {F::Host, "Internet Settings", "Direct Access - User ID", K::BoundOnly, ""},
    {F::Host, "Internet Settings", "Direct Access - Password", K::Encrypted, ""},
    // TOLVARIN.INI [IDG]
    {F::Host, "IDG", "ODBC Data Source Type", K::BoundOnly, ""},
    {F::Host, "IDG", "ODBC Data Source Log In Name", K::BoundOnly, ""},
    {F::Host, "IDG", "ODBC Data Source Password", K::BoundOnly, ""},
    {F::Host, "IDG", "ODBC Data Source Catalog", K::BoundOnly, ""},
    {F::Host, "IDG", "ODBC Data Source Table", K::BoundOnly, ""},
    {F::Host, "IDG", "Print For DG External Source", K::BoundOnly, ""},
    {F::Host, "IDG", "Reseller Alternate DG", K::BoundOnly, ""},
    {F::Host, "IDG", "Reseller DG Data Source", K::BoundOnly, ""},
    {F::Host, "IDG", "Reseller DG Disable Declaraion", K::BoundOnly, ""},
    // TVSystem.ini [US Direct]
    {F::System, "US Direct", "Show US Direct", K::Boolean, "false"},
    // TVSystem.ini [CSE / CC]
    {F::System, "CSE / CC", "Show CSE_CC", K::Boolean, "false"},
    {F::System, "CSE / CC", "Show CSE", K::Boolean, "false"},
    {F::System, "CSE / CC", "Show CC", K::Boolean, "false"},
    {F::System, "CSE / CC", "Invoice Capture", K::Boolean, "false"},
    // TVSystem.ini [RLX]
    {F::System, "RLX", "Show RLX", K::Boolean, "false"},
    {F::System, "RLX", "Print Child Invoices US Air", K::Boolean, "true"},
    {F::System, "RLX", "Print Child Invoices US Ground", K::Boolean, "true"},
    {F::System, "RLX", "Print Child Invoices WW", K::Boolean, "true"},
    {F::System, "RLX", "Print Child EOD US Air", K::Boolean, "false"},
    {F::System, "RLX", "Print Child EOD US Ground", K::Boolean, "false"},
    {F::System, "RLX", "Print Child EOD WW", K::Boolean, "false"},
    {F::System, "RLX", "Lookup Sold To", K::Boolean, "false"},
    // TVSystem.ini [IDG]
    {F::System, "IDG", "Show IDG", K::Boolean, "false"},
    // TVSystem.ini [CSE / CC]
    {F::System, "CSE / CC", "Consolidaton Type", K::BoundOnly, ""},
    {F::System, "CSE / CC", "Capture One Invoice Only", K::BoundOnly, ""},
    // TVSystem.ini [System Settings]
    {F::System, "System Settings", "Administration Mode", K::BoundOnly, ""},
    // TVSystem.ini [RLX]
    {F::System, "RLX", "Auto Assign To Consolidation", K::BoundOnly, ""},
    {F::System, "RLX", "Print Cargo Manifest", K::BoundOnly, ""},
    {F::System, "RLX", "Number of Master Invoice Copies", K::BoundOnly, ""},
    {F::System, "RLX", "Number of Shipment Detail Copies", K::BoundOnly, ""},
    {F::System, "RLX", "Default NRI Broker", K::BoundOnly, ""},
    // TVSystem.ini [POS]
    {F::System, "POS", "POS Reference Value", K::BoundOnly, ""},
    {F::System, "POS", "POS Client Time Out", K::BoundOnly, ""},
    // rating directory [dimfact]
    {F::Rating, "dimfact", "CA_LB", K::Number, "0"},
    {F::Rating, "dimfact", "CA_KG", K::Number, "0"},
    {F::Rating, "dimfact", "CA_AIR_LB", K::Number, "0"},
    {F::Rating, "dimfact", "CA_AIR_KG", K::Number, "0"},
};

}  // namespace

// The view borrows the constant array, which lives for the whole run, so it and pointers to its
// rows stay valid and nothing is freed. Its length comes from the array type, so a new row needs
// no count updated. Rows come grouped by file, Host, then System, then Rating, but a section may
// occur in several separate runs: "IDG" appears twice among the Host rows and again under System.
// Code wanting one section or file must therefore test each row instead of stopping at the first
// change of name.
std::span<const SettingRow> SettingsCatalogue() { return kCatalogue; }

// The file is not part of the lookup, so a section and key must identify a row across all three
// files, not just within one. For example "idg" with "show idg" passes over the Host rows of
// section "IDG", whose keys differ, and ends at the System row with default "false". If the same
// pair were added for a second file, this function could reach just the earlier row. The result
// points into the constant table; callers may keep it but must not delete it, and must read its
// File to know where the setting lives.
const SettingRow *FindSettingRow(const char *section, const char *key) {
  // The loop variable has to be a reference: the address returned below must be that of the table
  // row, and a copy would leave the caller with a pointer to a dead local. Rows are tried from the
  // top and the first match wins; the key is compared after the section has matched. Ignoring case
  // matters because the table spells one section both "System Settings" and "System settings":
  // asking for "System Settings" with "Show NACB" still finds the row written under the other
  // spelling. The cost grows with the table, so avoid calling this in a tight loop.
  for (const SettingRow &row : kCatalogue)
    if (util::SameText(row.Section, section) && util::SameText(row.Key, key)) return &row;
  // An unknown pair is an ordinary outcome, reported by null and nothing else, so a caller must
  // test the result before reading Kind or Default. A pair whose section exists but whose key does
  // not, such as "COD Options" with "Length", ends here too, since both halves must match in the
  // same row.
  return nullptr;
}

// Turns a kind into words fit for a message. Each path returns a string literal, so the result is
// never null, needs no freeing and stays valid for the whole run. The words are descriptions, not
// the enumerator spellings: ResellerPOSCode gives "reseller POS code". Nothing here converts such
// a word back to a kind, so compare SettingKind values in code, not these texts.
const char *SettingKindName(SettingKind kind) {
  // There is deliberately no catch-all label: with switch warnings on, a compiler can then point
  // at an enumerator added to SettingKind without a name here. A default label would silence that,
  // and the new kind would quietly print as the fallback text. The cases need no particular order
  // because each one returns.
  switch (kind) {
    // Rows of this kind carry the default as the text "true" or "false". It must be compared as
    // text: Default is a pointer, so using it directly as a condition would be true even for
    // "false".
    case K::Boolean: return "Boolean";
    // Defaults of this kind are mostly decimal text such as "8" for the "Length" row, but six
    // "Printer Setup" rows hold the marker "@print-type" instead. The marker has to be resolved
    // before any number conversion: it stands for 3 when "Mode" is 0 and for 1 otherwise. With the
    // catalogue's own default of "0" for "Mode", those six rows come out as 3, while
    // "IDGPrintType" is a fixed 1. The "Mode" row precedes them in binding order, which a
    // reordering should preserve.
    case K::Integer: return "integer";
    // Kept apart from the integer kind because the value has to fit in a byte and the settings
    // object offers no setter for it. In the table just "Mode" uses it, and the print-type
    // defaults depend on that value.
    case K::Code: return "code";
    // Separate from the plain code because its setter writes the INI file at once, whereas setting
    // an integer lasts for this run only. "Reseller POS Mode" is the one row that uses it, so
    // changing that row's kind would change whether a new value survives a restart.
    case K::ResellerPOSCode: return "reseller POS code";
    // Used by "Visual Rate Source" alone, with default "0". The range is 0 to 2 and is tied to a
    // check of the rate files, so declaring the row as a plain integer would lose both limits.
    case K::RateSource: return "rate source";
    // Defaults of this kind are taken as they stand. "Windows Default" and "<< none >>" in the
    // printer rows are ordinary text, not markers like "@today", so code that compares against
    // them depends on the exact spelling, including the spaces inside the angle brackets. An empty
    // default is a valid value and differs from a null pointer.
    case K::String: return "string";
    // The single date row, "ReleaseDate", has the marker "@today" as its default, not a date in
    // the "yyyymmdd" form. Code that parses the default must recognise the marker first and
    // substitute the date at start, or it would try to read digits from it.
    case K::Date: return "date";
    // These rows come from a table in the rating directory, so their Section is a table name and
    // their Key a field name, as in "dimfact" and "CA_LB". No INI section of that name is
    // involved, and the rows should keep File set to Rating.
    case K::Number: return "number";
    // Covers the "DailyReport" and "WeeklyReport" rows. The kind is bound without being read as a
    // list, so a row of this kind makes its key known but does not by itself provide any entries.
    case K::StringList: return "string list";
    // Distinct from the string kind so that the stored value is not read and handed out as
    // ordinary text. The row is still bound, which keeps the key in the set matching the host's.
    case K::Encrypted: return "encrypted string";
    // Marks keys that belong to the host and are bound to keep the set complete. Their empty
    // default means that no default is declared here, not that the host treats the key as empty.
    // Before this system starts to use such a key, give its row a real kind and a default; until
    // then it is readable as text only.
    case K::BoundOnly: return "bound only";
  }
  // Reached when the argument equals none of the enumerators above, for instance after a cast from
  // a stray integer; an enum class variable can hold such a value. The return also keeps control
  // from running off the end of a function that must return a value, which would be undefined
  // behaviour.
  return "?";
}
