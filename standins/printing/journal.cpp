/*
 * Writes the print journal and supplies the scripted answers and shipment facts that go into it.
 * The build must define STANDIN_LIBRARY, which becomes the first column of a line. Arguments pass
 * through Value, which escapes tabs and line ends so that a text stays in one column, and then
 * through Journal(), which opens and closes the file for each call.
 */
#include "journal.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/xbase/table_access.h"

#ifndef STANDIN_LIBRARY
#error "STANDIN_LIBRARY names the library a stand-in stands for"
#endif

namespace standin {
namespace {

std::string JournalPath() {
  if (const char *path = std::getenv("ORDERS_PRINT_JOURNAL"); path && *path) return path;
  Dl_info info{};
  // The address of a function in this library makes dladdr name the library's own file, not the
  // main program's.
  if (dladdr(reinterpret_cast<void *>(&JournalPath), &info) && info.dli_fname) {
    std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    if (slash != std::string::npos) return self.substr(0, slash + 1) + "print-journal.txt";
  }
  return "print-journal.txt";
}

bool WriteAll(int fd, const std::string &bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

Value::Value(const char *text) {
  if (!text) {
    text_ = "null";
    return;
  }
  for (const char *p = text; *p; ++p) {
    switch (*p) {
      case '\t': text_ += "\\t"; break;
      case '\r': text_ += "\\r"; break;
      case '\n': text_ += "\\n"; break;
      default: text_ += *p;
    }
  }
}

void Journal(int ordinal, const char *routine, std::initializer_list<Value> arguments,
             const std::vector<std::string> &extra) {
  std::string line = std::string(STANDIN_LIBRARY) + "\t" + std::to_string(ordinal) + "\t" + routine;
  for (const Value &v : arguments) line += "\t" + v.Text();
  for (const std::string &e : extra) line += "\t" + e;
  line += "\n";
  const int fd = ::open(JournalPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // When the journal cannot be opened the line is dropped, and the print call returns as usual.
  if (fd < 0) return;
  WriteAll(fd, line);
  ::close(fd);
}

uint8_t NextCODAnswer() {
  static std::mutex mutex;
  static std::string script;
  static size_t next = 0;
  const char *env = std::getenv("ORDERS_COD_ANSWERS");
  if (!env) return 1;
  std::lock_guard<std::mutex> lock(mutex);
  if (script != env) {  // a new script starts from its first answer
    script = env;
    next = 0;
  }
  if (next >= script.size()) return 0;
  size_t comma = script.find(',', next);
  if (comma == std::string::npos) comma = script.size();
  const std::string answer = script.substr(next, comma - next);
  // Steps past the comma, or past the end after the last answer: for 1,1,0 next goes 0, 2, 4, 6,
  // and 6 is beyond the 5 characters, so later calls get 0.
  next = comma + 1;
  return answer == "0" || answer.empty() ? 0 : 1;
}

std::vector<std::string> SavedShipment(const char *shipments, int32_t shipmentId) {
  CODE4 db = OpenData();
  DATA4 t = mOpen(db, shipments ? shipments : "", "SHIPMENTID");
  std::vector<std::string> seen;
  if (t && d4seekDouble(t, shipmentId) == r4success)
    seen = {"err_stat=" + fetch(t, "ERR_STAT"), "track_no=" + fetch(t, "TRACK_NO")};
  else
    seen = {"not saved"};
  d4close(t);
  CloseData(db);
  return seen;
}

}  // namespace standin
