/*
 * Reads each setting on first use, marks it Loaded and then answers from memory, so a later change
 * to the file from elsewhere is not noticed. A setter that writes tries the file first, updates
 * the cache whatever the outcome and ends in CheckWrite, which hands a refusal to the
 * TIniWriteMonitor shared by the parameters. The monitor's phase decides whether a refusal is
 * collected, shown or just logged. The rate source goes beyond plain caching: codes 0 to 2 are
 * checked against the rate files on each call.
 */
#include "config/setting_params.h"

#include <cctype>

#include "config/settings_globals.h"
#include "config/tolerant_fields.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/ui_seam.h"

// ---- write monitor ---------------------------------------------------------------

void TIniWriteMonitor::Refused(const platform::TIniFile &ini, const std::string &section, const std::string &key) {
  std::string error = ini.LastError();
  if (error.empty()) error = "Unable to write to " + ini.FileName();
  // The key's name only; a value may be a secret.
  platform::LogError(error + " ([" + section + "] " + key + ")");
  // The log entry above is made in each phase; the switch only decides what more happens. The
  // flags let the first refusal through, so twenty failed writes to a read-only file give one
  // message.
  switch (phase_) {
    case Phase::Startup:
      if (!startupFailed_) {
        startupFailed_ = true;
        startupError_ = error;
      }
      break;
    case Phase::Run:
      if (!runReported_) {
        runReported_ = true;
        platform::UI().MessageBox(error, "Error ...", platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
      }
      break;
    case Phase::Shutdown:
      break;
  }
}

namespace {

// Passes ok through so that setters can end with it. A parameter without an INI answers false but
// reports nothing, since Refused needs a file to name.
bool CheckWrite(bool ok, platform::TIniFile *ini, TIniWriteMonitor *monitor, const std::string &section,
                const std::string &key) {
  if (!ok && monitor && ini) monitor->Refused(*ini, section, key);
  return ok;
}

}  // namespace

// ---- Boolean ------------------------------------------------------------------------

TBooleanParam::TBooleanParam(platform::TIniFile *ini, std::string section, std::string key, bool def,
                             TIniWriteMonitor *monitor)
    : Ini(ini), Default(def), Section(std::move(section)), Key(std::move(key)), Monitor(monitor) {}

bool TBooleanParam::GetValue() {
  if (!Loaded) {
    Value = Ini ? Ini->ReadBool(Section, Key, Default) : Default;
    Loaded = true;
  }
  return Value;
}

bool TBooleanParam::SetValue(bool value) {
  bool ok = Ini && Ini->WriteBool(Section, Key, value);
  Value = value;
  // Stops a later GetValue from reading the old value back from the file after a refused write.
  Loaded = true;
  return CheckWrite(ok, Ini, Monitor, Section, Key);
}

// ---- integer and codes ------------------------------------------------------------

TIntegerParam::TIntegerParam(platform::TIniFile *ini, std::string section, std::string key, int32_t def,
                             TIniWriteMonitor *monitor)
    : Ini(ini), Default(def), Section(std::move(section)), Key(std::move(key)), Monitor(monitor) {}

int32_t TIntegerParam::GetValue() {
  if (!Loaded) {
    Value = Ini ? Ini->ReadInteger(Section, Key, Default) : Default;
    Loaded = true;
  }
  return Value;
}

void TIntegerParam::SetValue(int32_t value) {
  Value = value;
  Loaded = true;
}

TModeParam::TModeParam(platform::TIniFile *ini, std::string section, std::string key, uint8_t def,
                       TIniWriteMonitor *monitor)
    : TIntegerParam(ini, std::move(section), std::move(key), def, monitor) {}

uint8_t TModeParam::GetValue() {
  if (!Loaded) {
    int32_t read = Ini ? Ini->ReadInteger(Section, Key, ByteDefault) : ByteDefault;
    // Only the low byte is kept: 258 in the file becomes 2 and -1 becomes 255.
    ByteValue = static_cast<uint8_t>(read & 0xFF);
    Value = ByteValue;
    Loaded = true;
  }
  return ByteValue;
}

bool TResellerPOSModeParam::SetValue(uint8_t value) {
  bool ok = Ini && Ini->WriteInteger(Section, Key, value);
  // GetValue answers from ByteValue, so setting Value alone would leave the getter on the old
  // code.
  ByteValue = value;
  Value = value;
  Loaded = true;
  return CheckWrite(ok, Ini, Monitor, Section, Key);
}

TRateSourceParam::TRateSourceParam(platform::TIniFile *ini, std::string section, std::string key, uint8_t def,
                                   const std::string *ratingDir, TIniWriteMonitor *monitor)
    : TModeParam(ini, std::move(section), std::move(key), def, monitor), RatingDir(ratingDir) {}

namespace {

// One pass of the fallback: PRATES, then NRATES, then MRATES (which serves only
// beside PRATES or NRATES), then back to PRATES.
uint8_t RateSourceFallback(uint8_t code, const std::string &dir) {
  auto has = [&](const char *name) { return platform::FileExists(dir + "\\" + name); };
  if (code == 0 && !has("PRATES.DBF")) code = 1;
  if (code == 1 && !has("NRATES.DBF")) code = 2;
  // With no rate file at all, 0 runs through 1 and 2 and comes back to 0, so the result still
  // holds from pass to pass.
  if (code == 2 && (!has("MRATES.DBF") || (!has("PRATES.DBF") && !has("NRATES.DBF")))) code = 0;
  return code;
}

}  // namespace

// Starts from the cached code, which an earlier call may have corrected. A replaced source does
// not return when its file turns up later: 0 corrected to 1 stays 1 while NRATES.DBF exists.
uint8_t TRateSourceParam::GetValue() {
  uint8_t code = TModeParam::GetValue();
  if (code > 2) return code;
  const std::string dir = RatingDir ? *RatingDir : std::string();
  // A pass can end on PRATES when only NRATES exists (from MRATES); the next
  // pass would move on. Repeat until the code holds, so every call agrees.
  for (int pass = 0; pass < 3; ++pass) {
    // With code 2 and only NRATES.DBF present, the first pass gives 0, the second 1, and the third
    // finds 1 unchanged and stops.
    const uint8_t next = RateSourceFallback(code, dir);
    if (next == code) break;
    code = next;
  }
  ByteValue = code;
  Value = code;
  return code;
}

// ---- string ---------------------------------------------------------------------------

TStringParam::TStringParam(platform::TIniFile *ini, std::string section, std::string key, std::string def,
                           TIniWriteMonitor *monitor)
    : Ini(ini), Default(std::move(def)), Section(std::move(section)), Key(std::move(key)), Monitor(monitor) {}

// Answers a reference to the cached member, so the text a caller holds changes with the next
// SetValue; copy it to keep it.
const std::string &TStringParam::GetValue() {
  if (!Loaded) {
    Value = Ini ? Ini->ReadString(Section, Key, Default) : Default;
    Loaded = true;
  }
  return Value;
}

bool TStringParam::SetValue(const std::string &value) {
  bool ok = Ini && Ini->WriteString(Section, Key, value);
  Value = value;
  Loaded = true;
  return CheckWrite(ok, Ini, Monitor, Section, Key);
}

// ---- date -------------------------------------------------------------------------------

TDateParam::TDateParam(platform::TIniFile *ini, std::string section, std::string key, TDateTime def,
                       TIniWriteMonitor *monitor)
    : Ini(ini), Section(std::move(section)), Key(std::move(key)), Default(def), Monitor(monitor) {}

namespace {

// A piece of the stored text: its number, or 1 when it is not a whole number.
int DatePiece(const std::string &text, size_t from, size_t count) {
  // Text that is too short gives an empty piece and so 1: "2024" is read as 1 January 2024. The
  // test also keeps substr from throwing on a start past the end.
  std::string piece = from < text.size() ? text.substr(from, count) : std::string();
  if (piece.empty()) return 1;
  int n = 0;
  for (char c : piece) {
    // Separators count as non-numbers: "2024-01-15" is cut into "2024", "-0" and "1-", which makes
    // 1 January 2024.
    if (!std::isdigit(static_cast<unsigned char>(c))) return 1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

TDateTime TDateParam::GetValue() {
  if (!Loaded) {
    // For a missing key the default comes back as text and takes the same parsing path; without an
    // INI the text is empty and parsing is skipped.
    std::string text = Ini ? Ini->ReadString(Section, Key, platform::DateToYmd(Default)) : std::string();
    TDateTime date = Default;
    if (!text.empty() &&
        !platform::TryEncodeDate(DatePiece(text, 0, 4), DatePiece(text, 4, 2), DatePiece(text, 6, 2), date))
      date = Default;  // numbers that form no date (month 13)
    Value = text.empty() ? Default : date;
    Loaded = true;
  }
  return Value;
}

bool TDateParam::SetValue(TDateTime value) {
  bool ok = Ini && Ini->WriteString(Section, Key, platform::DateToYmd(value));
  Value = value;
  Loaded = true;
  return CheckWrite(ok, Ini, Monitor, Section, Key);
}

// ---- table field ----------------------------------------------------------------------

TDoubleFileSourceParam::TDoubleFileSourceParam(std::string tablePath, std::string fieldName)
    : TablePath(std::move(tablePath)), FieldName(std::move(fieldName)) {}

double TDoubleFileSourceParam::GetValue() {
  if (!Loaded) {
    // Set before the open, so a table that fails to open is not tried again and the answer stays
    // 0.
    Loaded = true;
    Value = 0;
    DATA4 table = mOpen(CodeBaseHandle, TablePath, nullptr);
    if (table) {
      if (d4top(table) == r4success) Value = SafeDFetch(table, FieldName, 0);
      d4close(table);
    }
  }
  return Value;
}

// ---- bound only ----------------------------------------------------------------------

TStringListParam::TStringListParam(platform::TIniFile *ini, std::string section, std::string key)
    : Ini(ini), Section(std::move(section)), Key(std::move(key)) {}

TEncryptedStringParam::TEncryptedStringParam(platform::TIniFile *ini, std::string section, std::string key,
                                             std::string def)
    : Ini(ini), Default(std::move(def)), Section(std::move(section)), Key(std::move(key)) {}

// ---- reference ----------------------------------------------------------------------

std::string TReference::SectionFor(int32_t number, bool isPackage) {
  // Number 2 gives "Reference 2" for a shipment and "Package Reference 2" for a package.
  return (isPackage ? "Package Reference " : "Reference ") + std::to_string(number);
}

// The parameters only bind their keys here; each value is read when first asked for. The default
// name is "Reference N" for packages too.
TReference::TReference(platform::TIniFile *ini, int32_t number, bool isPackage, TIniWriteMonitor *monitor)
    : Number(number),
      Name(ini, SectionFor(number, isPackage), "Name", "Reference " + std::to_string(number), monitor),
      Visible(ini, SectionFor(number, isPackage), "Visible", true, monitor),
      Required(ini, SectionFor(number, isPackage), "Required", false, monitor),
      PrintOnLabel(ini, SectionFor(number, isPackage), "Print on Label", true, monitor),
      PrintBarCode(ini, SectionFor(number, isPackage), "Print BarCode", false, monitor),
      Unique(ini, SectionFor(number, isPackage), "Unique", true, monitor),
      Locked(ini, SectionFor(number, isPackage), "Locked", false, monitor),
      Enabled(ini, SectionFor(number, isPackage), "Enabled", false, monitor) {}
