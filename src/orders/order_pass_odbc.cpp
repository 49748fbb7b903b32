// One pass of the order engine over the unprocessed rows of an ODBC source.
#include <charconv>

#include "orders/order.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/ui_seam.h"
#include "platform/utility.h"

namespace {

std::string TableArgument(const std::string &catalog, const std::string &table) { return catalog + ",," + table; }

// The condition "keyField = key" in the form the key column's kind asks for;
// false for a kind that makes no query.
bool KeyCondition(const std::string &format, const std::string &keyField, const std::string &key, uint8_t keyKind,
                  std::string &sql, std::vector<TFmtArg> &args) {
  // The field and key travel as arguments in the order of their placeholders. A caller whose
  // format has a placeholder of its own must put that argument in front.
  switch (keyKind) {
    case kColString:
      sql = format + " WHERE %s=%*s";
      args = {keyField, key};
      return true;
    case kColInteger: {
      int64_t value = 0;
      auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
      // A key that is not a whole number throughout, such as "12a", is looked up as 0.
      if (ec != std::errc() || ptr != key.data() + key.size()) value = 0;
      sql = format + " WHERE %s=%i";
      args = {keyField, static_cast<long long>(value)};
      return true;
    }
    case kColFloat:
      sql = format + " WHERE %s=%f";
      args = {keyField, util::atod(key)};
      return true;
    default:
      return false;
  }
}

}  // namespace

void TOrder::ShowSourceTableError(bool writing) {
  const std::string language = Language();
  const bool french = language == "FR";
  std::string text;
  if (writing)
    text = french ? "Impossible d'enregistrer dans le champ « Traité » de votre table des sources; l'opération est "
                    "annulée."
                  : "Unable to write to the \"Processed\" field in your source table; operation is cancelled.";
  else
    text = french ? "Impossible de se connecter au champ « Traité » de votre table des sources; l'opération est "
                    "annulée."
                  : "Unable to connect to the \"Processed\" field in your source table; operation is cancelled.";
  platform::UI().MessageBox(text, french ? "Erreur dans la table de la source ODBC..." : "ODBC Source Table Error...",
                            platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}

// The callback gets no row: it reads the values that LoadMapRow has just put into the maps. When
// the key kind makes no query, or no row is found, it is not called at all.
void TOrder::ForEachDetailRow(int tableNo, const std::string &key, uint8_t keyKind,
                              const std::function<void()> &perRow) {
  const std::string &catalog = tableNo == 2 ? Catalog2 : Catalog3;
  const std::string &table = tableNo == 2 ? Table2 : Table3;
  const std::string &keyField = tableNo == 2 ? KeyField2 : KeyField3;
  std::string sql;
  std::vector<TFmtArg> args;
  if (!KeyCondition("SELECT * FROM %1t", keyField, key, keyKind, sql, args)) return;
  // Created at first need, then shared with MarkedElsewhere; each new query replaces the rows of
  // the last, so the two must not be interleaved.
  if (!detailStatement_ && Connection) detailStatement_ = Connection->NewStatement(true);
  if (!detailStatement_) return;
  // Details are read on their own statement, so the header rows stay where they are.
  if (!detailStatement_->ExecFmt(sql, args, {TableArgument(catalog, table)})) return;
  if (!detailStatement_->Fetch(kFetchFirst)) return;
  do {
    LoadMapRow(tableNo);
    perRow();
  } while (detailStatement_->Fetch(kFetchNext));
}

// After a refused mark: the row is processed now, so another workstation
// took it first.
bool TOrder::MarkedElsewhere(const std::string &key, uint8_t keyKind) {
  // Without a key field the row cannot be found again, so the caller treats the refused mark as an
  // error.
  if (KeyField1.empty()) return false;
  std::string sql;
  std::vector<TFmtArg> args;
  if (!KeyCondition("SELECT %s FROM %1t", KeyField1, key, keyKind, sql, args)) return false;
  // The column after SELECT comes before the WHERE placeholders, giving the order ProcessedField,
  // KeyField1, key.
  args.insert(args.begin(), TFmtArg(ProcessedField));
  if (!detailStatement_ && Connection) detailStatement_ = Connection->NewStatement(true);
  if (!detailStatement_) return false;
  if (!detailStatement_->ExecFmt(sql, args, {TableArgument(Catalog1, Table1)})) return false;
  if (!detailStatement_->Fetch(kFetchFirst)) return false;
  return detailStatement_->FieldAsBoolean(ProcessedField);
}

// Needs the header row loaded into the maps beforehand, since the reference and all header values
// come from there. Mode 2 takes no details from the source; the order then has those of the
// default shipment.
void TOrder::ProcessODBCRow(const std::string &key, uint8_t keyKind) {
  StartNewOrder();
  ParseHeader(MapText(1, "REFERENCE0"), 0, Mode != 2);
  if (Mode != 2) {
    if (!Table2.empty())
      ForEachDetailRow(2, key, keyKind, [this] {
        ParsePackage(0);
        // Here one table 2 row serves twice: three rows give three packages and three invoice
        // lines.
        if (InvoiceSource == 1) ParseInvoiceLine(0);
      });
    if (!Table3.empty())
      ForEachDetailRow(3, key, keyKind, [this] {
        ParseInvoiceLine(0);
        if (PackageSource == 2) ParsePackage(0);
      });
    // Source 0 means that no detail table supplies these records, so one is parsed from the header
    // row's values. A detail loop above never covers the same kind of record, because its source
    // is then not 0.
    if (PackageSource == 0) ParsePackage(0);
    if (InvoiceSource == 0) ParseInvoiceLine(0);
  }
  CompleteOrder(0, 0);  // no record of progress: the row is marked processed
}

void TOrder::ProcessODBCSource() {
  if (!Statement) return;
  const std::string table1 = TableArgument(Catalog1, Table1);
  // Run anew at each pass, so that rows added or marked since the last one are taken into account.
  if (!Statement->ExecFmt("SELECT * FROM %1t", {}, {table1}, WhereClause)) return;
  if (!Statement->Fetch(kFetchFirst)) return;
  do {
    // Checked before the mark, so a row not yet reached stays unprocessed and is found by the next
    // pass.
    if (Stopped()) break;
    if (Statement->ColumnIndex(ProcessedField) < 0) {
      ClosePassTables();
      ShowSourceTableError(false);
      return;
    }
    // The key, its kind and the mapped values are all taken before the mark, so the order is built
    // without going back to the header row.
    const std::string key = util::Trim(Statement->FieldAsString(KeyField1));
    const uint8_t keyKind = Statement->ColumnKindByName(KeyField1);
    LoadMapRow(1);
    // Marked before anything is built; only the workstation whose mark took
    // the row builds its order.
    if (Statement->MarkRowProcessed(ProcessedField, KeyField1, table1)) {
      ProcessODBCRow(key, keyKind);
    } else if (!MarkedElsewhere(key, keyKind)) {
      // The mark was refused and the row does not read as processed, so the whole pass ends. Had
      // another workstation marked it, the loop would simply go on to the next row.
      ClosePassTables();
      ShowSourceTableError(true);
      return;
    }
  } while (Statement->Fetch(kFetchNext));
  ClosePassTables();
}
