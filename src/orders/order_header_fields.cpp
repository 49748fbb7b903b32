/*
 * Reads one record field into a TFieldValue and stores it under the merge rule. ReadValue fills
 * just the member that the requested kind names and leaves the others at their defaults, so the
 * Store overload has to match the kind that was read. FirstChars and LastChars count characters,
 * not bytes.
 */
#include "orders/order_header_fields.h"

#include "platform/utility.h"

void Store(std::string &Field, const TFieldValue &Value, const TStoreRule &Rule) {
  if (!Rule.Merge || !Value.Text.empty()) Field = Value.Text;
}

void Store(bool &Field, const TFieldValue &Value, const TStoreRule &Rule) {
  // A TextFlag value arrives in Text and Value.Flag stays false. With Merge, a true field given
  // "0" ends false, while empty text leaves it true.
  if (Rule.Read == ReadAs::TextFlag) {
    std::string text = Field ? "1" : "0";
    Store(text, Value, Rule);
    Field = util::atoi(text) > 0;
    return;
  }
  Field = Rule.Merge ? (Field || Value.Flag) : Value.Flag;
}

TFieldValue ReadValue(TRecordSource &Source, ReadAs Read, std::string_view Name) {
  TFieldValue v;
  switch (Read) {
    case ReadAs::Text:
    case ReadAs::TextFlag: v.Text = Source.Text(Name); break;
    case ReadAs::Integer: v.Int = Source.Int(Name); break;
    case ReadAs::Flag: v.Flag = Source.Flag(Name); break;
    case ReadAs::Number: v.Number = Source.Number(Name); break;
    case ReadAs::Date: v.Number = Source.Date(Name); break;
    case ReadAs::Block: break;
  }
  return v;
}

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx; skipping them keeps a cut from splitting a
// character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string FirstChars(std::string_view Text, size_t Count) {
  size_t i = 0;
  for (size_t n = 0; i < Text.size() && n < Count; ++n) {
    ++i;
    while (i < Text.size() && IsContinuation(Text[i])) ++i;
  }
  return std::string(Text.substr(0, i));
}

std::string LastChars(std::string_view Text, size_t Count) {
  size_t i = Text.size();
  for (size_t n = 0; i > 0 && n < Count; ++n) {
    --i;
    while (i > 0 && IsContinuation(Text[i])) --i;
  }
  return std::string(Text.substr(i));
}
