// The order-file reader: fields, quotes, line ends and limits of ORDER.TXT.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "orders/order.h"
#include "platform/text_codepage.h"
#include "platform/utility.h"

namespace {

// Upper case of a to z only (accented letters stay), then without the
// characters 0 to 32 at either end.
std::string UpperTrimmed(std::string value) {
  for (char &c : value)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t b = 0, e = value.size();
  while (b < e && blank(value[b])) ++b;
  while (e > b && blank(value[e - 1])) --e;
  return value.substr(b, e - b);
}

// The path still names the file we hold: another pass may have deleted or
// replaced it between our open and our lock.
bool StillAtPath(int fd, const std::string &path) {
  struct stat held{}, named{};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

bool TOrder::OpenOrderFile() {
  CloseOrderFile();
  AtEndOfFile = false;
  AtEndOfLine = false;
  if (!OrderFile.Open(OrderFilePath)) return false;
  if (!StillAtPath(OrderFile.Fd(), OrderFile.Path())) {
    OrderFile.Close();
    return false;
  }
  return true;
}

void TOrder::CloseOrderFile() {
  OrderFile.Close();
  // Bytes buffered from the old file would otherwise be handed out as the next file's first ones.
  bufferPos_ = bufferEnd_ = 0;
  fileOffset_ = 0;
  linesEnded_ = 0;
}

// Reading goes on at offset, a record's start after lines line ends.
bool TOrder::SeekOrderFile(int64_t offset, int64_t lines) {
  if (!OrderFile.IsOpen() || ::lseek(OrderFile.Fd(), static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  bufferPos_ = bufferEnd_ = 0;
  fileOffset_ = offset;
  linesEnded_ = lines;
  return true;
}

bool TOrder::ReadByte(unsigned char &byte) {
  if (bufferPos_ == bufferEnd_) {
    if (!OrderFile.IsOpen()) return false;
    ssize_t n;
    do {
      n = ::read(OrderFile.Fd(), buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    bufferPos_ = 0;
    bufferEnd_ = static_cast<size_t>(n);
    // fileOffset_ counts the bytes read from the file, not those handed out: with 100 read and 30
    // taken, the next byte is at 100 - (100 - 30) = 30.
    fileOffset_ += n;
  }
  byte = buffer_[bufferPos_++];
  return true;
}

// An empty answer means the line or file has ended. Further calls then read nothing until
// AtEndOfLine is cleared, so a short line takes no fields from the next one.
std::string TOrder::ReadChar() {
  while (!AtEndOfLine && !AtEndOfFile) {
    unsigned char byte;
    if (!ReadByte(byte)) {
      AtEndOfFile = true;
      break;
    }
    if (byte == 0 || byte == 10) {
      AtEndOfLine = true;
      ++linesEnded_;
      break;
    }
    if (byte == 13) continue;
    return std::string(1, static_cast<char>(byte));
  }
  return {};
}

// Consumes the field with its delimiter. In a quoted field only a quote followed by a comma, or
// the line's end, closes it; any other quote is kept with the character after it, so "5" pipe",
// gives 5" PIPE.
std::string TOrder::ReadField() {
  const std::string first = ReadChar();
  const bool quoted = first == "\"";
  const std::string delimiter = quoted ? "\"" : ",";
  std::string value = quoted ? std::string() : first;
  if (first == ",") return {};
  int count = 0;
  while (!AtEndOfFile && !AtEndOfLine) {
    const std::string c = ReadChar();
    ++count;
    if (c != delimiter) {
      // Characters past the limit are still read, only not kept, so that the next field starts in
      // its right place. An unquoted field keeps its first character and 254 more.
      if (count < 255) value += c;
      continue;
    }
    if (!quoted) break;
    ++count;
    const std::string c2 = ReadChar();
    if (c2 == ",") break;
    if (count < 254 && !AtEndOfLine && !AtEndOfFile) value += c + c2;
  }
  // Trimmed while each character is still one byte; the length limit above counts those bytes too.
  return platform::Cp1252ToUtf8(UpperTrimmed(std::move(value)));
}

int32_t TOrder::ReadInt() { return util::atoi(ReadField()); }

bool TOrder::ReadBool() { return ReadInt() > 0; }

double TOrder::ReadFloat() { return util::atod(ReadField()); }

void TOrder::SkipFields(int Count) {
  for (int i = 0; i < Count; ++i) ReadField();
}

void TOrder::SkipLine() {
  while (!AtEndOfLine && !AtEndOfFile) ReadChar();
  // Lets the next line be read; AtEndOfFile stays set.
  AtEndOfLine = false;
}
