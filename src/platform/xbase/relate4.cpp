// Filtered relations over one table: the rows that satisfy a dBASE expression,
// in the order of the table's selected tag. When the query's leading conjunct
// pins the tag's key, the walk starts at a seek and ends with the key.
#include "platform/xbase/data4.h"
#include "platform/xbase/table_access.h"
#include "platform/xbase/xb_text.h"

namespace xbase {

class Relate4 {
public:
  explicit Relate4(Data4 *t) : table(t) {}
  Data4 *table;
  std::unique_ptr<Expr> query;
  bool pinned = false;
  std::string pinKey;

  bool Matches() const {
    if (!query) return true;
    RecordContext ctx{&table->Record(), table->Recno()};
    return query->IsTrue(ctx);
  }
  bool InRun() const { return !pinned || table->CurrentKey() == pinKey; }

  // From the current row on, the first that matches; r4eof when none.
  int Settle(int r) {
    while (r == r4success) {
      if (!InRun()) break;
      if (Matches()) return r4success;
      r = Step();
    }
    return r4eof;
  }
  int Step() {
    if (pinned) return table->StepInTag() ? r4success : r4eof;
    return table->Skip(1);
  }
};

}  // namespace xbase

using xbase::Relate4;

RELATE4 relate4init(DATA4 t) { return t ? new Relate4(t) : nullptr; }

int relate4querySet(RELATE4 r, std::string_view expr) {
  if (r == nullptr) return -1;
  r->query.reset();
  r->pinned = false;
  if (expr.empty()) return 0;
  xbase::DbfFile &dbf = r->table->Dbf();
  std::string err;
  auto q = xbase::Expr::Compile(xbase::Utf8ToFile(expr, dbf.CodePage()), dbf.Fields(), dbf.CodePage(), err);
  if (!q || q->Type() != xbase::VType::L) {
    err = dbf.Path() + ": query: " + (q ? "not a logical expression" : err);
    r->table->SetError(err);
    xbase::LogEngineError(err);
    return -1;
  }
  r->query = std::move(q);
  const int tag = r->table->SelectedTag();
  xbase::Value pin;
  if (tag >= 0) {
    const xbase::TagState &ts = r->table->Tags()[tag];
    if (r->query->PinnedKey(*ts.key, pin) && static_cast<char>(pin.type) == ts.info.keyType) {
      r->pinned = true;
      r->pinKey = xbase::KeyOfValue(pin, ts.info.keyType, ts.info.keyLen);
    }
  }
  return 0;
}

int relate4top(RELATE4 r) {
  if (r == nullptr) return r4eof;
  if (r->pinned) return r->Settle(r->table->Seek(r->pinKey, false) == r4success ? r4success : r4eof);
  return r->Settle(r->table->Top());
}

int relate4skip(RELATE4 r, long count) {
  if (r == nullptr || count < 0) return r4eof;
  int result = r->table->Recno() != 0 ? r4success : r4eof;
  for (long i = 0; i < count && result == r4success; ++i) result = r->Settle(r->Step());
  return result;
}

int relate4free(RELATE4 r, int closeFiles) {
  if (r == nullptr) return 0;
  if (closeFiles) d4close(r->table);
  delete r;
  return 0;
}
