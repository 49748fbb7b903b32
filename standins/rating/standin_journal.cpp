/*
 * Turns values into text and appends one tab-separated line per call to the file that an
 * environment variable names.
 */
#include "standin_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

namespace standin {

std::string Num(double value) {
  // The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24 characters,
  // so 32 are enough.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string Text(const char *text) { return text ? text : "(null)"; }

void Journal(const char *engine, const char *routine, std::initializer_list<std::string> fields) {
  const char *path = std::getenv("ORDERS_RATING_JOURNAL");
  // An empty variable turns the journal off just as an unset one does.
  if (!path || !*path) return;
  std::string line = std::string(engine) + "\t" + routine;
  for (const std::string &f : fields) line += "\t" + f;
  line += "\n";
  // One write per line on an appending descriptor, so that lines never mix.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, line.data(), line.size()) < 0) {
  }
  ::close(fd);
}

}  // namespace standin
