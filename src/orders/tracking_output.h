#pragma once
// The tracking output: one line per package of an auto-printed shipment,
// appended to trackout.txt in the tracking output folder for the customer's
// own systems. Eleven comma-separated fields, texts between double quotes as
// read (a quote inside stays as it is), numbers without quotes and always with
// '.' as the decimal point, lines ended by CR LF, Windows-1252 bytes.
//
// What is on disk at each instant: whole lines only. A line is built in
// memory and written with one append, and the file is opened and closed again
// for every line, so a reader may take the file away between any two lines.
// CR, LF and NUL inside a value become blanks, so no value can start a line.
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/table_access.h"

// Appending text-line writer over one file.
class TStr {
 public:
  // Opens path (a host path) for appending, creating the file when missing.
  explicit TStr(std::string_view Path);
  ~TStr();  // closes the file
  TStr(const TStr &) = delete;
  TStr &operator=(const TStr &) = delete;

  bool OpenFailed() const { return fd_ < 0; }
  // Adds to the current line; nothing reaches the file before EndLine.
  void Add(std::string_view Text);
  // Writes the line and CR LF with one append; false when the write failed.
  bool EndLine();

 private:
  std::string path_;
  int fd_ = -1;
  std::string pending_;
};

// The eleven fields of the package's line, without its line end (UTF-8):
// Shipment positioned on the shipment's record, Package on one of its packages.
std::string TrackOutLine(DATA4 Shipment, DATA4 Package, std::string_view ServiceName);
// Appends the package's line to [AutoImport] "TrackOutPath" + "\trackout.txt"
// when [AutoImport] "TrackOut" is on, unless the line is among Written (file
// bytes without the line end). A line that cannot be written is skipped; the
// first such failure of a run (platform::StartLogRun) is logged.
void WriteTrackOutLine(DATA4 Shipment, DATA4 Package, std::string_view ServiceName,
                       const std::vector<std::string> *Written = nullptr);
// The size of the tracking output file now (0 while there is none); -1 when
// the tracking output is off.
int64_t TrackOutFileSize();
// The lines of the tracking output from byte From on (all of it when the file
// is shorter: another one took its place), as file bytes without line ends.
std::vector<std::string> TrackOutLinesSince(int64_t From);
