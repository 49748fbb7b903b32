#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/host_path.h"
#include "platform/text_codepage.h"

namespace platform {
namespace {

constexpr size_t kMaxValueChars = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// One line of the file as it stands, in the file's bytes (Windows-1252).
struct Line {
  enum Kind { Other, Section, Entry } kind = Other;
  std::string text;  // the line without its line break
  std::string name;  // section name or key, trimmed
  std::string value; // entry value, trimmed (quotes still on)
};

Line ParseLine(std::string text) {
  Line line;
  const std::string_view t = TrimView(text);
  if (!t.empty() && t.front() == '[') {
    const size_t close = t.find(']');
    line.kind = Line::Section;
    line.name = std::string(TrimView(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
  } else if (!t.empty() && t.front() != ';') {
    const size_t eq = t.find('=');
    if (eq != std::string_view::npos && eq > 0) {
      line.kind = Line::Entry;
      line.name = std::string(TrimView(t.substr(0, eq)));
      line.value = std::string(TrimView(t.substr(eq + 1)));
    }
  }
  line.text = std::move(text);
  return line;
}

// The file as a list of lines. Sections and keys are looked up the way the
// platform does: the first section of a name, the first key of a name in it.
class IniDocument {
public:
  std::vector<Line> lines;

  static IniDocument FromBytes(std::string_view bytes) {
    IniDocument doc;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      if (end == std::string_view::npos) end = bytes.size();
      std::string text(bytes.substr(start, end - start));
      if (!text.empty() && text.back() == '\r') text.pop_back();
      doc.lines.push_back(ParseLine(std::move(text)));
      start = end + 1;
    }
    return doc;
  }

  std::string ToBytes() const {
    std::string out;
    for (const auto &line : lines) {
      out += line.text;
      out += "\r\n";
    }
    return out;
  }

  // Index of the section header, or npos.
  size_t FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == Line::Section && EqualsIgnoringCase(lines[i].name, section)) return i;
    return npos;
  }

  // One past the last line of the section whose header is at sectionLine.
  size_t SectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < lines.size() && lines[i].kind != Line::Section) ++i;
    return i;
  }

  size_t FindKey(size_t sectionLine, std::string_view key) const {
    if (sectionLine == npos) return npos;
    const size_t end = SectionEnd(sectionLine);
    for (size_t i = sectionLine + 1; i < end; ++i)
      if (lines[i].kind == Line::Entry && EqualsIgnoringCase(lines[i].name, key)) return i;
    return npos;
  }

  static constexpr size_t npos = size_t(-1);
};

// Reads the whole file; nullopt when it cannot be read (missing, a folder ...).
std::optional<std::string> ReadFileBytes(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, size_t(n));
  }
  ::close(fd);
  return data;
}

bool WriteAll(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Writes a temporary file beside path and renames it over path, so a reader
// sees either the old or the new file, never half of one.
bool ReplaceFileAtomically(std::string path, const std::string &data) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Write through a symbolic link rather than replace the link itself.
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    path = real;
    std::free(real);
  }
  const bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode)) return false;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = (dir == "/" ? "/" : dir + "/") + "." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  if (ok) {
    if (existed) {
      // Keep the owner where we may (as root); the mode in any case.
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      }
      ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ok = ::fchmod(fd, 0666 & ~mask) == 0;
    }
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

IniDocument Load(const std::string &hostPath) {
  const auto bytes = ReadFileBytes(ResolveHostPath(hostPath));
  return bytes ? IniDocument::FromBytes(*bytes) : IniDocument{};
}

// A value as the platform hands it out: an enclosing pair of quotes removed,
// cut at the read limit.
std::string ValueForRead(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  if (raw.size() > kMaxValueChars) raw = raw.substr(0, kMaxValueChars);
  return Cp1252ToUtf8(raw);
}

// A line break inside a written name or value would start a new line of the
// file (a forged key or section); it is written as a blank instead.
std::string ForFile(std::string_view utf8) {
  std::string bytes = Utf8ToCp1252(utf8);
  for (char &c : bytes)
    if (c == '\r' || c == '\n') c = ' ';
  return bytes;
}

}  // namespace

bool ParseIniInteger(std::string_view text, int32_t &out) {
  text = TrimView(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  uint64_t value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    for (char c : text) {
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return false;
      value = value * 16 + uint64_t(digit);
      if (value > 0xFFFFFFFFull) return false;
    }
    // Hexadecimal gives the 32 bits as they stand: 0xFFFFFFFF is -1.
    uint32_t bits = uint32_t(value);
    if (negative) bits = 0u - bits;
    out = int32_t(bits);
    return true;
  }
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
    if (value > uint64_t(INT32_MAX) + 1) return false;
  }
  if (!negative && value > uint64_t(INT32_MAX)) return false;
  out = negative ? int32_t(-int64_t(value)) : int32_t(value);
  return true;
}

TIniFile::TIniFile(std::string hostPath) : path_(std::move(hostPath)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const IniDocument doc = Load(path_);
  const size_t at = doc.FindKey(doc.FindSection(Utf8ToCp1252(section)), Utf8ToCp1252(key));
  if (at == IniDocument::npos) return std::string(def);
  return ValueForRead(doc.lines[at].value);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  int32_t value;
  return ParseIniInteger(ReadString(section, key, ""), value) ? value : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const {
  return Load(path_).FindSection(Utf8ToCp1252(section)) != IniDocument::npos;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const IniDocument doc = Load(path_);
  return doc.FindKey(doc.FindSection(Utf8ToCp1252(section)), Utf8ToCp1252(key)) != IniDocument::npos;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  const IniDocument doc = Load(path_);
  const size_t at = doc.FindSection(Utf8ToCp1252(section));
  if (at == IniDocument::npos) return out;
  const size_t end = doc.SectionEnd(at);
  for (size_t i = at + 1; i < end; ++i) {
    const Line &line = doc.lines[i];
    if (line.kind != Line::Entry || doc.FindKey(at, line.name) != i) continue;  // later duplicate
    out.emplace_back(Cp1252ToUtf8(line.name), ValueForRead(line.value));
  }
  return out;
}

std::vector<std::string> TIniFile::ReadSectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  for (auto &kv : ReadSectionValues(section)) keys.push_back(std::move(kv.first));
  return keys;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sec = ForFile(section), name = ForFile(key), val = ForFile(value);
  // Re-read what is on disk now: the host may have changed the file since.
  IniDocument doc = Load(path_);
  const size_t at = doc.FindSection(sec);
  const size_t keyLine = doc.FindKey(at, name);
  if (keyLine != IniDocument::npos) {
    Line &line = doc.lines[keyLine];
    line = ParseLine(line.name + "=" + val);
  } else if (at != IniDocument::npos) {
    // After the section's last entry (or its header), before blank lines and
    // comments that lead into the next section.
    size_t insert = at + 1;
    for (size_t i = at + 1; i < doc.SectionEnd(at); ++i)
      if (doc.lines[i].kind == Line::Entry) insert = i + 1;
    doc.lines.insert(doc.lines.begin() + long(insert), ParseLine(name + "=" + val));
  } else {
    doc.lines.push_back(ParseLine("[" + sec + "]"));
    doc.lines.push_back(ParseLine(name + "=" + val));
  }
  if (!ReplaceFileAtomically(ResolveHostPath(path_), doc.ToBytes())) {
    lastError_ = "Unable to write to " + path_;
    return false;
  }
  lastError_.clear();
  return true;
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::EraseKey(std::string_view section, std::string_view key) {
  IniDocument doc = Load(path_);
  const size_t at = doc.FindSection(Utf8ToCp1252(section));
  const std::string name = Utf8ToCp1252(key);
  bool changed = false;
  // Every entry of the name goes, so no later duplicate shows through.
  for (size_t i = doc.FindKey(at, name); i != IniDocument::npos; i = doc.FindKey(at, name)) {
    doc.lines.erase(doc.lines.begin() + long(i));
    changed = true;
  }
  if (!changed) return true;
  if (!ReplaceFileAtomically(ResolveHostPath(path_), doc.ToBytes())) {
    lastError_ = "Unable to write to " + path_;
    return false;
  }
  lastError_.clear();
  return true;
}

}  // namespace platform
