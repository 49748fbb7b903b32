/*
 * Answers questions about service slots from the SERVICES and CODES tables, and turns origins,
 * destinations and codes into lane kinds and level codes. LoadServiceTable and
 * SlotOfServiceCodeFor first look for an earlier answer in the current scope, and only go to
 * LoadServiceRecords or SlotOfCodeRecord when there is none. Both build their keys with
 * QuestionKey, so anything that can change an answer must be part of the key. The lane kind picks
 * the first letter of the record key, and the slot number supplies the rest.
 */
#include "config/service_catalogue.h"

#include <cstdio>
#include <map>
#include <string>

#include "config/settings.h"
#include "config/tolerant_fields.h"
#include "config/zones_tables.h"
#include "platform/thread_scope.h"

// Indexed by slot number, so the order must follow the numbering of the slots.
const std::array<const char *, kServiceSlotCount> ServiceFieldPrefixes = {"DWN_", "XPRS_", "SAV_", "EXPD_",
                                                                          "TRID_", "STD_", "ECN_"};

// The letters stand in the order of the kLane constants. The views point at string literals and
// never expire.
std::string_view LaneLetter(uint8_t kind) {
  static const char *const kLetters[] = {"D", "T", "I", "N", "R", "U"};
  return kind < 6 ? kLetters[kind] : "";
}

TServiceSlot ServiceSlotFromCode(std::string_view code) {
  static const struct {
    const char *code;
    TServiceSlot slot;
  } kCodes[] = {{"EXW", 0}, {"XPR", 1}, {"WXS", 2}, {"XPD", 3}};
  for (const auto &c : kCodes)
    if (code == c.code) return c.slot;
  return kNoServiceSlot;
}

namespace {

// The option flags of one SERVICES record.
struct CatalogueRecord {
  // Copied out of the table's current record in one go, so the values hold after the next seek
  // moves the table on.
  bool xCod, cod, saturday, verbConf, usDirect, tradequill, vigilon, exFreight;
  int32_t delConf;
  bool returnFlag[5];  // RS_PRL, RS_ERL, RS_PM, RS_RS1, RS_OCT: return kinds 1..5

  explicit CatalogueRecord(DATA4 t)
      : xCod(tfetch(t, "XCOD")),
        cod(tfetch(t, "COD")),
        saturday(tfetch(t, "SAT_DEL")),
        verbConf(tfetch(t, "VERB_CONF")),
        usDirect(tfetch(t, "US_DIRECT")),
        tradequill(SafeTFetch(t, "TRADEQUILL", false)),
        vigilon(SafeTFetch(t, "VIGILON", false)),
        exFreight(SafeTFetch(t, "EX_FREIGHT", false)),
        delConf(ifetch(t, "DEL_CONF")),
        returnFlag{tfetch(t, "RS_PRL"), tfetch(t, "RS_ERL"), tfetch(t, "RS_PM"), tfetch(t, "RS_RS1"),
                   tfetch(t, "RS_OCT")} {}

  bool NoReturnFlag() const {
    for (bool f : returnFlag)
      if (f) return false;
    return true;
  }
  // Kind 0 accepts only a record with no return flag at all. Kinds 1 to 5 test just their own
  // flag, so kind 3 looks at returnFlag[2], RS_PM, and ignores the other four. Any other kind
  // matches nothing.
  bool ReturnOk(int returnKind) const {
    if (returnKind == 0) return NoReturnFlag();
    return returnKind >= 1 && returnKind <= 5 && returnFlag[returnKind - 1];
  }
};

// What one catalogue scope has asked and been answered.
struct SlotTexts {
  std::array<std::string, kServiceSlotCount> name, trackCode;
  std::array<bool, kServiceSlotCount> offered{};
};

struct CatalogueAnswers {
  // Kept apart from tables, so a key for a code question cannot meet one for a table question.
  std::map<std::string, TServiceSlot> slots;
  std::map<std::string, SlotTexts> tables;
};

using Answers = platform::ScopeState<CatalogueAnswers>;

// A question as text: the rating folder, then each argument.
template <class... Parts>
std::string QuestionKey(const Parts &...parts) {
  // The folder comes first so that switching it gives new questions. The separator before each
  // part keeps "1","23" distinct from "12","3".
  std::string key = SystemSettings->RatingDir;
  ((key += '\x1F', key += parts), ...);
  return key;
}

}  // namespace

// Each Enter needs its Leave, so the class forbids copying: a copy would leave a second time.
TCatalogueScope::TCatalogueScope() { Answers::Enter(); }

TCatalogueScope::~TCatalogueScope() { Answers::Leave(); }

void TServices::LoadServiceTable(uint8_t kind, bool saturday, uint8_t delConf, bool cod, bool xCod, int returnKind,
                                 bool tradequill, bool vigilon, bool exFreight) {
  // vigilon counts only for returns. Folding it in before the key is built lets two questions that
  // differ only in an ignored vigilon share one answer.
  bool vigilonWanted = returnKind != 0 && vigilon;
  // With tagless C.O.D. off, the C.O.D. flag of a record is not compared.
  bool compareCod = SystemSettings->Bool("COD Options", "Use Tagless COD");
  // Null when no scope is open on this thread; the table is then read and nothing is kept.
  CatalogueAnswers *answers = Answers::Current();
  std::string question;
  if (answers) {
    // One character per flag, ended by a zero so that it can be appended as a C string. compareCod
    // is included because the setting changes which records match.
    const char flags[] = {char('0' + saturday), char('0' + cod), char('0' + xCod), char('0' + tradequill),
                          char('0' + vigilonWanted), char('0' + exFreight), char('0' + compareCod), '\0'};
    question = QuestionKey(std::to_string(kind), std::to_string(delConf), std::to_string(returnKind), flags);
    if (auto it = answers->tables.find(question); it != answers->tables.end()) {
      // A stored answer fills the same three arrays that LoadServiceRecords would; zones and
      // availability are not touched by either path.
      ServiceName = it->second.name;
      TrackCode = it->second.trackCode;
      Offered = it->second.offered;
      return;
    }
  }
  LoadServiceRecords(kind, saturday, delConf, cod, xCod, returnKind, tradequill, vigilonWanted, exFreight,
                     compareCod);
  if (answers) answers->tables[question] = {ServiceName, TrackCode, Offered};
}

void TServices::LoadServiceRecords(uint8_t kind, bool saturday, uint8_t delConf, bool cod, bool xCod,
                                   int returnKind, bool tradequill, bool vigilonWanted, bool exFreight,
                                   bool compareCod) {
  TRatingTable table("SERVICES", "SERVICES");
  for (int slot = 0; slot < kServiceSlotCount; ++slot) {
    // Cleared for each slot before the seek, so a slot without records keeps nothing from an
    // earlier load.
    ServiceName[slot].clear();
    TrackCode[slot].clear();
    Offered[slot] = false;
    char number[16];
    // The width of 2 pads with a space: lane kind 0 and slot 3 give the key "D 3".
    std::snprintf(number, sizeof number, "%2d", slot);
    std::string key = std::string(LaneLetter(kind)) + number;
    // Several records can share a key, one for each combination of options, so they are walked
    // until one matches.
    for (int rc = d4seek(table, key); rc == r4success; rc = d4seekNext(table, key)) {
      CatalogueRecord r(table);
      bool match = r.xCod == xCod && (!compareCod || r.cod == cod) && r.delConf == delConf &&
                   r.saturday == saturday && r.tradequill == tradequill && r.vigilon == vigilonWanted &&
                   r.exFreight == exFreight && r.ReturnOk(returnKind);
      // The record without options names the slot when no record matches.
      bool plain = !r.saturday && r.delConf == 0 && (!r.cod || !compareCod) && !r.xCod && !r.verbConf &&
                   !r.usDirect && !r.tradequill && r.NoReturnFlag() && !r.vigilon && !r.exFreight;
      // A plain record supplies the texts but not Offered, and the walk goes on, so a later match
      // overwrites them. The break after a match keeps a later plain record from replacing its
      // texts. When no options are asked for, the plain record is itself the match and the slot is
      // offered.
      if (match || plain) {
        ServiceName[slot] = fetch(table, "SERVICE");
        TrackCode[slot] = fetch(table, "TRACK_CODE");
      }
      if (match) {
        Offered[slot] = true;
        break;
      }
    }
  }
}

TServiceSlot TServices::SlotOfServiceCodeFor(bool usCodes, std::string_view codeIn) {
  if (codeIn.empty()) return kNoServiceSlot;
  std::string code(codeIn);
  // Replaced before the key is built, so outside the US codes "13" and "04" share one answer.
  if (!usCodes && code == "13") code = "04";
  CatalogueAnswers *answers = Answers::Current();
  if (!answers) return SlotOfCodeRecord(usCodes, code);
  const std::string question = QuestionKey(usCodes ? "US" : "", code);
  auto &slots = answers->slots;
  auto it = slots.find(question);
  // kNoServiceSlot is stored like any other answer, so an unknown code is not searched for again
  // within the scope.
  if (it == slots.end()) it = slots.emplace(question, SlotOfCodeRecord(usCodes, code)).first;
  return it->second;
}

// The same code can stand for different slots in the US and elsewhere, so the record's dest must
// agree with usCodes. Comparing TRACK_CODE with the whole code rejects a record found by only part
// of its key.
TServiceSlot TServices::SlotOfCodeRecord(bool usCodes, const std::string &code) {
  TRatingTable table("SERVICES", "CODES");
  for (int rc = d4seek(table, code); rc == r4success; rc = d4seekNext(table, code)) {
    bool usRecord = fetch(table, "dest") == "N";
    if (usRecord == usCodes && fetch(table, "TRACK_CODE") == code) {
      int32_t slot = ifetch(table, "OPTION");
      // The first agreeing record decides. An OPTION outside the slot range becomes
      // kNoServiceSlot, so callers never get an index beyond the slot arrays.
      return slot >= 0 && slot < kServiceSlotCount ? static_cast<TServiceSlot>(slot) : kNoServiceSlot;
    }
  }
  return kNoServiceSlot;
}

// The US test comes first, so US to US is kLaneUSOrigin, while CA to CA is kLaneDomestic.
uint8_t TServices::TableKind(std::string_view origin, std::string_view dest) {
  if (origin == "US") return kLaneUSOrigin;
  if (dest == origin) return kLaneDomestic;
  if (origin == "CA" && dest == "US") return kLaneCanadaToUS;
  return kLaneInternational;
}

// Returns between countries share one lane. A return within the US has its own only for carrier 0;
// other returns within a country use the ordinary lane, so CA to CA stays domestic.
uint8_t TServices::TableKindRS(int returnKind, std::string_view origin, std::string_view dest, int carrier) {
  if (returnKind != 0 && origin != dest) return kLaneReturn;
  if (returnKind != 0 && origin == "US" && dest == "US" && carrier == 0) return kLaneReturnWithinUS;
  return TableKind(origin, dest);
}

// Unlike TableKind, this tests for the home country first: a US shipper sending to US gets
// kLaneDomestic here and kLaneUSOrigin there.
uint8_t TServices::Scope(std::string_view dest) {
  const std::string &home = SystemSettings->ShipperInfo->Country;
  if (dest == home) return kLaneDomestic;
  if (home == "CA" && dest == "US") return kLaneCanadaToUS;
  if (home == "US") return kLaneUSOrigin;
  return kLaneInternational;
}

// Adds the zone to a base chosen by slot and destination. Slot 1 in zone 5 gives "405" for MX and
// "905" for a country outside the four listed. A code without a slot gives "000".
std::string TServices::ServiceLevelCode(std::string_view code, int32_t zone, std::string_view dest) {
  TServiceSlot slot = SlotOfServiceCode(code);
  if (slot == kNoServiceSlot) return "000";
  bool northAmerica = dest == "CA" || dest == "US" || dest == "MX" || dest == "PR";
  int base = 0;
  switch (slot) {
    case 0: base = dest == "CA" ? 700 : dest == "US" ? 400 : 900; break;
    case 1: base = northAmerica ? 400 : 900; break;
    case 2: base = northAmerica ? 500 : 800; break;
    case 3: base = northAmerica ? 300 : 600; break;
    case 4:
    case 5: base = 200; break;
    default: base = 100; break;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%.3d", zone + base);
  return text;
}

bool TServices::UseUSOriginCodes(std::string_view origin, std::string_view dest, int flag) {
  return origin == "US" && flag == 1 && (dest == "US" || dest == "PR");
}
