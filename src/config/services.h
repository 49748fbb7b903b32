#pragma once
// Which of the carrier's seven service levels reach one destination, and in
// which rating zone; with the catalogue data of each slot (names, service
// codes, offered flags) loaded by the catalogue operations.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

using TServiceSlot = uint8_t;

constexpr int kServiceSlotCount = 7;  // slots 0..6
constexpr TServiceSlot kNoServiceSlot = 7;

// Slots: 0 early-morning express, 1 express, 2 express saver, 3 expedited,
// 4 three-day, 5 standard, 6 economy; 7 none.
class TServices {
 public:
  TServices();

  // Every zone -1, texts empty, nothing offered or available, Saturday
  // possible; DawnletCharge is left as it is.
  void Clear();

  int32_t GetZone(int slot) const;
  void SetZone(int slot, int32_t zone);  // slot 7 and others outside 0..6 ignored
  std::string GetServiceName(int slot) const;
  std::string GetTrackCode(int slot) const;
  bool IsOffered(int slot) const;
  double GetDawnletCharge() const { return DawnletCharge; }

  // ---- zone loaders (each ends by rebuilding Available) ----------------------
  // A destination seen from the installation's shipper.
  void FindServices(std::string_view country, std::string_view postalCode, int packageType,
                    std::string_view province, std::string_view city);
  void FindUSServices(std::string_view zip, std::string_view shipperPostalCode, int packageType);
  void FindCanadaServicesFor(int32_t zoneTable, std::string_view postalCode, int packageType, int32_t extRangeLow,
                             int32_t extRangeHigh);
  void FindReturnServices(std::string_view originCountry, std::string_view postalCode, int packageType);

  // ---- steps of the loaders ----------------------------------------------------
  void LoadCanadaZones(int chart, int32_t zoneTable, std::string_view postalCode, int32_t extRangeLow,
                       int32_t extRangeHigh);
  void LoadUSZones(std::string_view zip, std::string_view shipperPostalCode);
  void LoadMexicoZones(std::string_view postalCode, std::string_view city, std::string_view province);
  void LoadInternationalZones(std::string_view country, std::string_view postalCode, std::string_view province,
                              std::string_view city);
  void CheckCanadaDawnlet(std::string_view postalCode, int32_t extRangeLow, int32_t extRangeHigh, bool &early,
                          bool &saturday);
  void CheckUSZip(std::string_view zip, bool &early, bool &saturday, bool &express);
  // Sets SaturdayAvailable from the country's record; answers its early-morning flag.
  bool CheckCountry(std::string_view country);

  // ---- the service catalogue (service_catalogue.cpp) --------------------------
  void LoadServiceTable(uint8_t kind, bool saturday, uint8_t delConf, bool cod, bool xCod, int returnKind,
                        bool tradequill, bool vigilon, bool exFreight);
  static TServiceSlot SlotOfServiceCodeFor(bool usCodes, std::string_view code);
  static TServiceSlot SlotOfServiceCode(std::string_view code) { return SlotOfServiceCodeFor(false, code); }
  static uint8_t TableKind(std::string_view originCountry, std::string_view destCountry);
  static uint8_t TableKindRS(int returnKind, std::string_view originCountry, std::string_view destCountry,
                             int carrier);
  // The lane kind from the installation shipper's country.
  static uint8_t Scope(std::string_view destCountry);
  static std::string ServiceLevelCode(std::string_view code, int32_t zone, std::string_view destCountry);
  static bool UseUSOriginCodes(std::string_view originCountry, std::string_view destCountry, int flag);

  // ---- fields ------------------------------------------------------------------------
  uint8_t Available = 0;  // bit i: slot i has a zone of 0 or more
  std::array<int32_t, kServiceSlotCount> Zone{};
  std::array<std::string, kServiceSlotCount> ServiceName;
  std::array<std::string, kServiceSlotCount> TrackCode;
  std::array<bool, kServiceSlotCount> Offered{};
  double DawnletCharge = 0;
  bool SaturdayAvailable = true;

 private:
  // The catalogue read from SERVICES (what a TCatalogueScope keeps).
  void LoadServiceRecords(uint8_t kind, bool saturday, uint8_t delConf, bool cod, bool xCod, int returnKind,
                          bool tradequill, bool vigilonWanted, bool exFreight, bool compareCod);
  static TServiceSlot SlotOfCodeRecord(bool usCodes, const std::string &code);
  void ClearZones();
  void RebuildAvailable();
  void DropSlots(std::initializer_list<int> slots);
};
