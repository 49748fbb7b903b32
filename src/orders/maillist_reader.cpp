// The list-file reader of MLS and SLS files: fields, quotes, line ends and
// limits. Its limits are its own (254 bytes unquoted, 253 quoted, where a
// doubled quote uses two), not the order file's.
#include "orders/maillist.h"
#include "platform/host_path.h"
#include "platform/text_codepage.h"
#include "platform/utility.h"

namespace {

constexpr size_t kUnquotedLimit = 254;
constexpr size_t kQuotedLimit = 253;

}  // namespace

bool TMailList::OpenListFile() {
  CloseListFile();
  AtEndOfLine = false;
  AtEndOfFile = false;
  ListFile = std::fopen(platform::ResolveHostPath(ListPath).c_str(), "rb");
  // A file that cannot be read behaves as an empty one.
  if (!ListFile) AtEndOfFile = true;
  return ListFile != nullptr;
}

void TMailList::CloseListFile() {
  if (ListFile) std::fclose(ListFile);
  ListFile = nullptr;
}

std::string TMailList::ReadChar() {
  while (!AtEndOfLine && !AtEndOfFile) {
    const int byte = ListFile ? std::getc(ListFile) : EOF;
    if (byte == EOF) {
      AtEndOfFile = true;
      break;
    }
    if (byte == '\r') continue;
    if (byte == '\n') {
      AtEndOfLine = true;
      break;
    }
    return std::string(1, static_cast<char>(byte));
  }
  return {};
}

std::string TMailList::ReadField() {
  const std::string first = ReadChar();
  std::string value;
  if (first == "\"") {
    size_t used = 0;
    for (;;) {
      const std::string c = ReadChar();
      if (c.empty()) break;  // the line ended inside the quotes
      if (c != "\"") {
        if (++used <= kQuotedLimit) value += c;
        continue;
      }
      const std::string next = ReadChar();
      if (next == "\"") {
        used += 2;
        if (used <= kQuotedLimit) value += '"';
        continue;
      }
      // The closing quote: whatever follows it up to the comma is dropped.
      if (next != ",")
        while (ReadChar() != "," && !AtEndOfLine && !AtEndOfFile) {
        }
      break;
    }
  } else if (first != ",") {
    value = first;
    for (;;) {
      const std::string c = ReadChar();
      if (c.empty() || c == ",") break;
      if (value.size() < kUnquotedLimit) value += c;
    }
  }
  return platform::Cp1252ToUtf8(util::Trim(util::UpperAscii(value)));
}

void TMailList::SkipFields(int Count) {
  for (int i = 0; i < Count; ++i) ReadField();
}

void TMailList::SkipLine() {
  while (!AtEndOfLine && !AtEndOfFile) ReadChar();
  AtEndOfLine = false;
}
