/*
 * Builds the settings in a fixed order and then serves them by section and key. The constructor
 * opens the host INI, binds the catalogue rows file by file, derives the directories and writes
 * some corrected values back. BindRow turns a row into a parameter object in params_ and an entry
 * in bindings_ that points to it; the typed getters and setters find the entry, check its type and
 * pass the call on. A row can be used only after its file's BindRows, and the directories must be
 * read before whatever is built from them. The destructor writes the declaration lists back.
 */
#include "config/settings.h"

#include <cctype>

#include "config/settings_install.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/ui_seam.h"
#include "platform/utility.h"

TSystemSettings *SystemSettings = nullptr;
CODE4 CodeBaseHandle = nullptr;

namespace {

constexpr const char *kSys = "System Settings";
constexpr const char *kDirs = "System Directories";
constexpr const char *kInvoiceSection = "Commercial Invoice";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = LowerAscii(c);
  return out;
}

// A line break cannot occur inside an INI section or key, so it keeps pairs apart: A with BC and
// AB with C give different keys. Find builds the same form by hand, so the two must change
// together.
std::string BindingKey(std::string_view section, std::string_view key) {
  return LowerAscii(section) + '\n' + LowerAscii(key);
}

// The folder part of a path, with its trailing separator.
std::string FolderWithSeparator(const std::string &path) {
  size_t cut = path.find_last_of("\\/");
  // Adding 1 keeps the separator: C:\APP\HOST.INI gives C:\APP\. A bare file name gives an empty
  // folder.
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool EndsWithSeparator(const std::string &s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

}  // namespace

// ---- construction ---------------------------------------------------------------------

TSystemSettings::TSystemSettings(std::string iniPath, bool loadShipper)
    : IniPath(std::move(iniPath)), LoadShipper(loadShipper) {
  // 1. The host INI and its folder, still with the trailing backslash.
  HostIni = std::make_unique<platform::TIniFile>(IniPath);
  SystemDir = FolderWithSeparator(IniPath);
  // Has to come before the first Bool or Int below: a key that is not yet bound is logged and
  // answers false or 0.
  BindRows(SettingFile::Host);

  // 2. The edition and the version of the host executable.
  const char *exe = Bool(kSys, "VelmarchNB") ? "VELMARCHNB.EXE" : Bool(kSys, "QORRetail") ? "QORRETAIL.EXE" : "TV32.EXE";
  HostVersion = util::GetFileVersion(platform::ResolveHostPath(util::SafeDir(SystemDir) + "\\" + exe));

  // 4. The edition code and host version, every start.
  Write(*HostIni, kSys, "EXE Version", std::string(Int(kSys, "Mode") == 0 ? "KQ" : "KW") + HostVersion);

  // 5. Directories; the defaults of Customer and Data keep the backslash.
  RatingDir = HostIni->ReadString(kDirs, "Rating", util::SafeDir(SystemDir) + "\\ZNRT");
  CustomerDir = HostIni->ReadString(kDirs, "Customer", SystemDir);
  DataDir = HostIni->ReadString(kDirs, "Data", SystemDir);
  // Number rows copy RatingDir into their table path while being bound, so the directory must be
  // known by now.
  BindRows(SettingFile::Rating);

  // 6. Declaration lists, up to the first empty entry.
  ReadDeclarations("Declaration Of Goods ", DeclarationsOfGoods);
  ReadDeclarations("Declaration Statement ", DeclarationStatements);

  // 7.
  ExportDir = HostIni->ReadString(kDirs, "Export", SystemDir);

  // 8. TVSystem.ini of the data directory, and the values it gets every start.
  SystemIni = std::make_unique<platform::TIniFile>(DataDir + "\\TVSystem.ini");
  // These rows take the raw SystemIni pointer, so the INI object must exist first; the setters
  // below then find their keys bound.
  BindRows(SettingFile::System);
  SetBool("US Direct", "Show US Direct", false);
  SetBool("CSE / CC", "Show CSE_CC", false);
  SetBool("CSE / CC", "Show CSE", false);
  SetBool("CSE / CC", "Show CC", false);

  // 9.
  while (EndsWithSeparator(SystemDir) && SystemDir.size() > 1) SystemDir.pop_back();

  // 10. The retail edition is always a reseller without multi-shipper.
  if (Bool(kSys, "QORRetail")) {
    SetBool(kSys, "Reseller", true);
    SetInt(kSys, "Reseller POS Mode", 0);
    SetBool(kSys, "MultiShipper", false);
    SetBool("CSE / CC", "Show CSE_CC", false);
    SetBool("US Direct", "Show US Direct", false);
  }

  // 11.
  MultiShipperDir = (Bool(kSys, "Reseller") || Bool(kSys, "MultiShipper"))
                        ? HostIni->ReadString(kDirs, "Multi-Shipper", DataDir)
                        : DataDir;

  // 12. The installation's own shipper.
  ShipperInfo = std::make_unique<TShipperInfo>(kPartyShipper);
  if (LoadShipper) ShipperInfo->LoadFromIni(*HostIni, MultiShipperDir);

  // 13. Units, normalised in the file.
  SetUnits(util::SameText(HostIni->ReadString("Shipper Information", "UNITS", "Imperial"), "Imperial") ? 0 : 1);

  // 14. The remaining start-up actions.
  WriteFreightDefaults();
  if (Bool("Invoice", "Electronic Customs Docs") && !Bool("Invoice", "CaptureInvoice"))
    SetBool("Invoice", "CaptureInvoice", true);
  for (int i = 0; i < 2; ++i) {
    // Index 0 holds [Reference 1]. The bindings made next point into this object, so it must not
    // be replaced while they are in use.
    References[i] = std::make_unique<TReference>(HostIni.get(), i + 1, false, &Monitor);
    BindReference(*References[i]);
  }
  for (int i = 0; i < 4; ++i) {
    PackageReferences[i] = std::make_unique<TReference>(HostIni.get(), i + 1, true, &Monitor);
    BindReference(*PackageReferences[i]);
  }
  RSTemporary = HostIni->ReadInteger(kSys, "RS Temporary", 0) != 0;

  if (Monitor.StartupFailed())
    platform::UI().MessageBox(Monitor.StartupError(), "Error ...", platform::MsgIcon::Exclamation,
                              platform::MsgButtons::Ok);
  // Ends the collecting of refusals; from here the first refused write shows its own message, even
  // if one was shown above.
  Monitor.SetPhase(TIniWriteMonitor::Phase::Run);
}

// Fills the freight settings from the installation's settings file. The URL is handled alone and
// only when blank, while the three access values are replaced as a set or not at all.
void TSystemSettings::WriteFreightDefaults() {
  TInstallSettings install = ReadInstallSettings(platform::ProgramDir());
  if (util::Trim(Str(kSys, "Freight URL")).empty()) {
    if (!install.FreightURL.empty())
      SetStr(kSys, "Freight URL", install.FreightURL);
    else
      platform::LogWarning(std::string("No freight endpoint in ") + kInstallSettingsFile + "; [System Settings] Freight URL left empty");
  }
  // One blank value is enough to replace all three, and Freight Default asks for it at each start
  // even when they are filled. Trim makes a value of spaces count as blank.
  bool rewrite = Bool(kSys, "Freight Default") || util::Trim(Str(kSys, "Freight ALN")).empty() ||
                 util::Trim(Str(kSys, "Freight UID")).empty() || util::Trim(Str(kSys, "Freight PWD")).empty();
  if (!rewrite) return;
  if (install.FreightALN.empty() || install.FreightUID.empty() || install.FreightPWD.empty()) {
    // Writing empty credentials over the host's would lose them.
    platform::LogWarning(std::string("No freight access values in ") + kInstallSettingsFile + "; the INI values are kept");
    return;
  }
  SetStr(kSys, "Freight ALN", install.FreightALN);
  SetStr(kSys, "Freight UID", install.FreightUID);
  SetStr(kSys, "Freight PWD", install.FreightPWD);
}

// Appends to the list and stops at the first gap: with entries 1, 2 and 4 in the file it yields
// two texts, and 4 is not reached.
void TSystemSettings::ReadDeclarations(const char *prefix, std::vector<std::string> &list) {
  for (int n = 1;; ++n) {
    std::string value = HostIni->ReadString(kInvoiceSection, prefix + std::to_string(n), "");
    if (value.empty()) break;
    list.push_back(std::move(value));
  }
}

void TSystemSettings::WriteDeclarations(const char *prefix, const std::vector<std::string> &list) {
  for (size_t i = 0; i < list.size(); ++i) Write(*HostIni, kInvoiceSection, prefix + std::to_string(i + 1), list[i]);
}

TSystemSettings::~TSystemSettings() {
  // Must come first, so that a refusal during the writes below is only logged and no message box
  // appears during shutdown.
  Monitor.SetPhase(TIniWriteMonitor::Phase::Shutdown);
  // A start that could not write the file ends without writing again.
  if (Ok()) {
    WriteDeclarations("Declaration Of Goods ", DeclarationsOfGoods);
    WriteDeclarations("Declaration Statement ", DeclarationStatements);
  }
  // The global may point to another instance, which must stay reachable when this one ends.
  if (SystemSettings == this) SystemSettings = nullptr;
}

// 0 is imperial and any other value metric; the file gets the word, not the number.
bool TSystemSettings::SetUnits(uint8_t units) {
  Units = units;
  return Write(*HostIni, "Shipper Information", "UNITS", units == 0 ? "Imperial" : "Metric");
}

// Writes past the bindings but reports a refusal in the same way. A parameter bound to the same
// key and already loaded keeps its old value.
bool TSystemSettings::Write(platform::TIniFile &ini, std::string_view section, std::string_view key,
                            std::string_view value) {
  if (ini.WriteString(section, key, value)) return true;
  Monitor.Refused(ini, std::string(section), std::string(key));
  return false;
}

// ---- binding -------------------------------------------------------------------------

void TSystemSettings::BindRows(SettingFile file) {
  for (const SettingRow &row : SettingsCatalogue())
    if (row.File == file) BindRow(row);
}

void TSystemSettings::BindRow(const SettingRow &row) {
  platform::TIniFile *ini = row.File == SettingFile::System ? SystemIni.get() : HostIni.get();
  const std::string def = row.Default ? row.Default : "";
  // Resolved while binding, so Mode has to be bound before a row that uses the print type default;
  // unbound, it would answer 0 and choose 3.
  const auto intDefault = [&]() -> int32_t {
    if (def == kDefaultPrintType) return Int(kSys, "Mode") == 0 ? 3 : 1;
    return util::atoi(def);
  };
  // The null pointer holds the place until store replaces it. A new kind needs its own case in the
  // switch, or the null would stay and Bool would follow it.
  Binding b{row.Kind, row.File, static_cast<TBooleanParam *>(nullptr)};
  auto store = [&](auto &&param) {
    using P = std::decay_t<decltype(param)>;
    // The binding keeps the address of the stored element, so params_ must be a container whose
    // elements stay put as it grows.
    Stored &s = params_.emplace_back(std::in_place_type<P>, std::move(param));
    b.Param = &std::get<P>(s);
  };
  switch (row.Kind) {
    case SettingKind::Boolean:
      store(TBooleanParam(ini, row.Section, row.Key, def == "true", &Monitor));
      break;
    case SettingKind::Integer:
      store(TIntegerParam(ini, row.Section, row.Key, intDefault(), &Monitor));
      break;
    case SettingKind::Code:
      store(TModeParam(ini, row.Section, row.Key, 0, &Monitor));
      break;
    case SettingKind::ResellerPOSCode:
      store(TResellerPOSModeParam(ini, row.Section, row.Key, 0, &Monitor));
      break;
    case SettingKind::RateSource:
      store(TRateSourceParam(ini, row.Section, row.Key, 0, &RatingDir, &Monitor));
      break;
    case SettingKind::String:
    // A bound-only row shares the string class, so Str can read it; the binding's Kind stays
    // BoundOnly, which makes SetStr refuse it.
    case SettingKind::BoundOnly:
      store(TStringParam(ini, row.Section, row.Key, def, &Monitor));
      break;
    case SettingKind::Date:
      store(TDateParam(ini, row.Section, row.Key, def == kDefaultToday ? platform::Today() : 0, &Monitor));
      break;
    case SettingKind::Number:
      // Here Section is the table's file name and Key the field, so no INI is involved.
      store(TDoubleFileSourceParam(RatingDir + "\\" + row.Section, row.Key));
      break;
    case SettingKind::StringList:
      store(TStringListParam(ini, row.Section, row.Key));
      break;
    case SettingKind::Encrypted:
      store(TEncryptedStringParam(ini, row.Section, row.Key, def));
      break;
  }
  AddBinding(row.Section, row.Key, b);
}

// These parameters live in the TReference, not in params_. Access by section and key and access
// through the object therefore share one cached value.
void TSystemSettings::BindReference(TReference &ref) {
  const std::string section = ref.Name.Section;
  AddBinding(section, "Name", {SettingKind::String, SettingFile::Host, &ref.Name});
  for (TBooleanParam *p : {&ref.Visible, &ref.Required, &ref.PrintOnLabel, &ref.PrintBarCode, &ref.Unique,
                           &ref.Locked, &ref.Enabled})
    AddBinding(section, p->Key, {SettingKind::Boolean, SettingFile::Host, p});
}

void TSystemSettings::AddBinding(std::string_view section, std::string_view key, Binding b) {
  // A second binding for the same pair replaces the first, so a reference wins over a catalogue
  // row bound earlier under the same name.
  bindings_.insert_or_assign(BindingKey(section, key), b);
}

// ---- typed access ----------------------------------------------------------------------

const TSystemSettings::Binding *TSystemSettings::Find(std::string_view section, std::string_view key) const {
  // Every setting read comes here: the key is made on the stack.
  char buf[128];
  // The 1 is for the separator: System Settings with Mode takes 15 + 1 + 4 = 20 bytes. Pairs over
  // 128 bytes use a heap string of the same form.
  if (section.size() + key.size() + 1 > sizeof buf) {
    auto it = bindings_.find(BindingKey(section, key));
    return it == bindings_.end() ? nullptr : &it->second;
  }
  size_t n = 0;
  for (char c : section) buf[n++] = LowerAscii(c);
  buf[n++] = '\n';
  for (char c : key) buf[n++] = LowerAscii(c);
  auto it = bindings_.find(std::string_view(buf, n));
  return it == bindings_.end() ? nullptr : &it->second;
}

const TSystemSettings::Binding *TSystemSettings::FindLogged(std::string_view section, std::string_view key) const {
  const Binding *b = Find(section, key);
  if (!b) platform::LogError("Setting not bound: [" + std::string(section) + "] " + std::string(key));
  return b;
}

namespace {

void LogKindMismatch(std::string_view section, std::string_view key, const char *wanted) {
  platform::LogError("Setting [" + std::string(section) + "] " + std::string(key) + " is not " + wanted);
}

}  // namespace

// An unbound key or a wrong type answers false, which the caller cannot tell from a stored false;
// only the log shows the difference.
bool TSystemSettings::Bool(std::string_view section, std::string_view key) {
  if (const Binding *b = FindLogged(section, key)) {
    if (auto p = std::get_if<TBooleanParam *>(&b->Param)) return (*p)->GetValue();
    LogKindMismatch(section, key, "a Boolean");
  }
  return false;
}

bool TSystemSettings::SetBool(std::string_view section, std::string_view key, bool value) {
  if (const Binding *b = FindLogged(section, key)) {
    if (auto p = std::get_if<TBooleanParam *>(&b->Param)) return (*p)->SetValue(value);
    LogKindMismatch(section, key, "a Boolean");
  }
  return false;
}

// Each class is tried by itself because the variant holds the exact pointer type and GetValue is
// not virtual; a call through TIntegerParam would miss the byte handling and the rate file check.
int32_t TSystemSettings::Int(std::string_view section, std::string_view key) {
  if (const Binding *b = FindLogged(section, key)) {
    if (auto p = std::get_if<TIntegerParam *>(&b->Param)) return (*p)->GetValue();
    if (auto p = std::get_if<TModeParam *>(&b->Param)) return (*p)->GetValue();
    if (auto p = std::get_if<TResellerPOSModeParam *>(&b->Param)) return (*p)->GetValue();
    if (auto p = std::get_if<TRateSourceParam *>(&b->Param)) return (*p)->GetValue();
    LogKindMismatch(section, key, "an integer");
  }
  return 0;
}

bool TSystemSettings::SetInt(std::string_view section, std::string_view key, int32_t value) {
  if (const Binding *b = FindLogged(section, key)) {
    if (auto p = std::get_if<TIntegerParam *>(&b->Param)) {
      (*p)->SetValue(value);
      // True means accepted here; the value is held in memory and no file is written.
      return true;
    }
    // Keeps the low byte, so 256 is stored as 0. Plain codes and the rate source have no branch
    // and end in the logged mismatch.
    if (auto p = std::get_if<TResellerPOSModeParam *>(&b->Param))
      return (*p)->SetValue(static_cast<uint8_t>(value & 0xFF));
    LogKindMismatch(section, key, "an integer with a setter");
  }
  return false;
}

std::string TSystemSettings::Str(std::string_view section, std::string_view key) {
  if (const Binding *b = FindLogged(section, key)) {
    if (auto p = std::get_if<TStringParam *>(&b->Param)) return (*p)->GetValue();
    LogKindMismatch(section, key, "a string");
  }
  return {};
}

bool TSystemSettings::SetStr(std::string_view section, std::string_view key, const std::string &value) {
  if (const Binding *b = FindLogged(section, key)) {
    auto p = std::get_if<TStringParam *>(&b->Param);
    if (p && b->Kind == SettingKind::String) return (*p)->SetValue(value);
    LogKindMismatch(section, key, "a string with a setter");
  }
  return false;
}

TDateTime TSystemSettings::Date(std::string_view section, std::string_view key) {
  if (const Binding *b = FindLogged(section, key)) {
    if (auto p = std::get_if<TDateParam *>(&b->Param)) return (*p)->GetValue();
    LogKindMismatch(section, key, "a date");
  }
  return 0;
}

// False covers a refused write as well as a missing or mismatched binding; after a refused write
// Date still answers the new value.
bool TSystemSettings::SetDate(std::string_view section, std::string_view key, TDateTime value) {
  if (const Binding *b = FindLogged(section, key)) {
    if (auto p = std::get_if<TDateParam *>(&b->Param)) return (*p)->SetValue(value);
    LogKindMismatch(section, key, "a date");
  }
  return false;
}

// Takes the table's file name and the field in place of section and key. A 0 can be a stored zero,
// a table that did not open or a pair that is not bound.
double TSystemSettings::Number(std::string_view table, std::string_view field) {
  if (const Binding *b = FindLogged(table, field)) {
    if (auto p = std::get_if<TDoubleFileSourceParam *>(&b->Param)) return (*p)->GetValue();
    LogKindMismatch(table, field, "a number");
  }
  return 0;
}
