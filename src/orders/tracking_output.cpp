/*
 * Builds one comma-separated line per package and appends it to the tracking file, and reads lines
 * back so that a caller can avoid writing one twice. TrackOutFileSize gives a byte position,
 * TrackOutLinesSince returns the lines after it, and WriteTrackOutLine skips a line found among
 * them. Text stays UTF-8 in memory and becomes Windows-1252 only when EndLine writes it. The
 * on/off setting is asked first on each of these three paths, since building the path needs
 * SystemSettings to be present.
 */
#include "orders/tracking_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/host_path.h"
#include "platform/log.h"
#include "platform/text_codepage.h"
#include "platform/utility.h"

namespace {

void ReportFailure(const std::string &path, int error) {
  // The key is the same for every path and error, so a failed open also silences later write
  // failures.
  platform::LogOnce(platform::LogLevel::Error, "tracking output failure",
                    "Tracking output not written to " + path + ": " + std::strerror(error) +
                        " (further failures of this run are not logged)");
}

// A value may not end the line it stands in.
std::string OneLine(std::string text) {
  for (char &c : text)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + OneLine(std::string(text)) + "\""; }

}  // namespace

TStr::TStr(std::string_view path) : path_(platform::ResolveHostPath(path)) {
  // O_APPEND puts each write at the current end of the file, even when another process has added
  // to it since the open.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) ReportFailure(path_, errno);
}

TStr::~TStr() {
  if (fd_ >= 0) ::close(fd_);
}

void TStr::Add(std::string_view text) { pending_ += text; }

bool TStr::EndLine() {
  const std::string line = platform::Utf8ToCp1252(pending_) + "\r\n";
  // Cleared before the outcome is known, so a line that fails is dropped and not joined to the
  // next one.
  pending_.clear();
  if (fd_ < 0) return false;
  const ssize_t written = ::write(fd_, line.data(), line.size());
  if (written == static_cast<ssize_t>(line.size())) return true;
  // A short write sets no errno, so it is reported as a full disk.
  ReportFailure(path_, written < 0 ? errno : ENOSPC);
  return false;
}

std::string TrackOutLine(DATA4 s, DATA4 p, std::string_view serviceName) {
  const double total =
      dfetch(s, "add_charge") + dfetch(s, "charge") + dfetch(s, "gst") + dfetch(s, "pst") + dfetch(s, "qst");
  return Quoted(fetch(s, "reference0")) + "," + Quoted(fetch(p, "track_no")) + "," + Quoted(fetch(s, "reference1")) +
         "," + std::to_string(ifetch(p, "pkg_no")) + "," + std::to_string(ifetch(s, "pkg_count")) + "," +
         Quoted(serviceName) + "," + Quoted(fetch(s, "st_name")) + "," + Quoted(fetch(s, "st_addr1")) + "," +
         util::FormatFixed(total, 2) + "," + util::FormatFixed(dfetch(p, "WGT"), 1) + "," +
         util::FormatFixed(dfetch(p, "DIM_WGT"), 1);
}

namespace {

bool TrackOutOn() { return SystemSettings && SystemSettings->Bool("AutoImport", "TrackOut"); }
std::string TrackOutPath() { return SystemSettings->Str("AutoImport", "TrackOutPath") + "\\trackout.txt"; }

}  // namespace

void WriteTrackOutLine(DATA4 shipment, DATA4 package, std::string_view serviceName,
                       const std::vector<std::string> *written) {
  if (!TrackOutOn()) return;
  const std::string line = TrackOutLine(shipment, package, serviceName);
  // The lines in written are file bytes, so the comparison needs the converted form: an é is two
  // bytes in UTF-8 but one in Windows-1252.
  if (written && std::find(written->begin(), written->end(), platform::Utf8ToCp1252(line)) != written->end()) return;
  TStr out(TrackOutPath());
  if (out.OpenFailed()) return;
  out.Add(line);
  out.EndLine();
}

int64_t TrackOutFileSize() {
  if (!TrackOutOn()) return -1;
  struct stat st{};
  if (::stat(platform::ResolveHostPath(TrackOutPath()).c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> TrackOutLinesSince(int64_t from) {
  std::vector<std::string> lines;
  if (!TrackOutOn()) return lines;
  const int fd = ::open(platform::ResolveHostPath(TrackOutPath()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lines;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || st.st_size < from) from = 0;
  std::string text;
  char chunk[65536];
  // pread takes its own offset, which moves on only by the bytes received, so an interrupted read
  // is repeated from the same place. Another read error ends the loop and keeps what was read so
  // far.
  for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, from)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(chunk, static_cast<size_t>(n));
    from += n;
  }
  ::close(fd);
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;  // a line cut short is no line
    lines.push_back(text.substr(at, end - at));
    // Steps over both bytes of the line end: with "ab" CR LF "cd" CR LF the second search starts
    // at 4.
    at = end + 2;
  }
  return lines;
}
