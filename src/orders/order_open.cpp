// Setting up a run: the order file, or an order mapping file and its source.
#include "orders/map_file.h"
#include "orders/order.h"
#include "orders/query_condition.h"
#include "platform/host_path.h"
#include "platform/ini_file.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_format.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/ui_seam.h"

namespace {

constexpr const char *kMapType = "Map Type";

// A map that has a Version must be "2.0", with mode 2 and a numeric type equal to the kind asked
// for; the defaults -1 and 0 make missing keys fail. A map without a Version is recognised by its
// two texts alone, and the kind is not compared.
bool IsOrderMap(const platform::TIniFile &map, int kind) {
  const std::string version = map.ReadString(kMapType, "Version", "");
  if (!version.empty())
    return version == "2.0" && map.ReadInteger(kMapType, "Map Mode", -1) == 2 &&
           map.ReadInteger(kMapType, "Map Type", 0) == kind;
  return map.ReadString(kMapType, "Map Type", "") == "Order In" && map.ReadString(kMapType, "Source Type", "") == "ODBC";
}

bool DrawsFrom(const TOrderFieldMap &map, int table) {
  for (const TOrderMapEntry &entry : map)
    if (entry.SourceTable == table) return true;
  return false;
}

}  // namespace

// Each check that fails tells the user and returns false, except an unknown Kind, which is refused
// silently. SourceIsODBC, which ProcessOrders uses to choose its reader, turns true only once the
// trial query has succeeded.
bool TOrder::Open(int Kind, const std::string &Source, bool IsText, const std::string &DefaultShipment) {
  if (Kind != 2 && Kind != 3) return false;
  // Kind 2 needs this file because StartNewOrder loads it as the starting point of every order.
  if (Kind == 2 && !platform::FileExists(DefaultShipment)) {
    platform::UI().MessageBox(
        "Default shipment file does not exist; cannot continue with intermediate order processing.", "Error ...",
        platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
    return false;
  }
  Mode = static_cast<uint8_t>(Kind);
  DefaultPath = DefaultShipment;
  // The order file need not exist yet: ProcessOrderFile looks for it at each pass and returns
  // quietly when it is absent.
  if (IsText) {
    OrderFilePath = Source;
    SourceIsODBC = false;
    return true;
  }
  if (!platform::FileExists(Source)) {
    ShowError("You must first specify an existing MAP file.",
              "Vous devez tout d'abord spécifier un fichier de correspondance existant.");
    return false;
  }
  const platform::TIniFile map(Source);
  if (!IsOrderMap(map, Kind)) {
    ShowError("The MAP is not an Order In MAP file; cannot load MAP file.",
              "La correspondance n'est pas un fichier de correspondance de Order In; impossible de télécharger le "
              "fichier de correspondance");
    return false;
  }
  auto read = [&](const char *key) { return map.ReadString(kMapType, key, ""); };
  const std::string dataSource = read("Data Source"), login = read("LogIn"), password = read("Password");
  Catalog1 = read("Catalog 1");
  Catalog2 = read("Catalog 2");
  Catalog3 = read("Catalog 3");
  Table1 = read("Table 1");
  Table2 = read("Table 2");
  Table3 = read("Table 3");
  ProcessedField = read("Processed Field");
  KeyField1 = read("Key Field 1");
  KeyField2 = read("Key Field 2");
  KeyField3 = read("Key Field 3");

  Map1 = ReadOrderFieldMap(map, 1);
  Map2 = ReadOrderFieldMap(map, 2);
  Map3 = ReadOrderFieldMap(map, 3);
  // Says which rows yield packages: 1 for table 2's own, 2 for table 3's, 0 for the header row.
  // With Table 2 empty and a Map2 entry drawing from table 3, the result is 2, and ProcessODBCRow
  // parses one package per table 3 row. InvoiceSource mirrors this, with 2 for its own table and 1
  // for table 2's rows.
  PackageSource = !Table2.empty() ? 1 : DrawsFrom(Map2, 3) ? 2 : 0;
  InvoiceSource = !Table3.empty() ? 2 : DrawsFrom(Map3, 2) ? 1 : 0;

  static constexpr const char *kInvalidEnglish = "Cannot load MAP file; invalid MAP file.";
  static constexpr const char *kInvalidFrench =
      "Impossible de télécharger le fichier de correspondance; le fichier de correspondance est invalide.";
  std::string condition;
  if (!BuildODBCCondition(ReadQueryLines(map), condition)) {
    ShowError(kInvalidEnglish, kInvalidFrench);
    return false;
  }
  // Key Field 1 may be missing only when there are no detail tables, since its value is what
  // selects their rows; each detail table in use needs its own key field too.
  const bool complete = !dataSource.empty() && !Catalog1.empty() && !Table1.empty() && !ProcessedField.empty() &&
                        (!KeyField1.empty() || (Table2.empty() && Table3.empty())) &&
                        (!KeyField2.empty() || Table2.empty()) && (!KeyField3.empty() || Table3.empty());
  if (!complete) {
    ShowError(kInvalidEnglish, kInvalidFrench);
    return false;
  }
  WhereClause = " WHERE " + QuoteSQLName(ProcessedField) + "=FALSE";
  // The parentheses keep an OR inside the map's condition from letting processed rows through: "a
  // OR b" becomes "... =FALSE AND (a OR b)".
  if (!condition.empty()) WhereClause += " AND (" + condition + ")";

  if (!Connection) Connection = CreateODBC();
  if (!Connection) {
    ShowError("ODBC cannot be initialized on this system; processing is terminated.",
              "L'initiatilisation ODBC ne peut être effectuée sur ce système. Le traitement est complété");
    return false;
  }
  // Tried from the most specific location to none at all; the first success ends the attempts.
  bool connected = Connection->Connect(dataSource, login, password, Catalog1 + "\\" + Table1) ||
                   Connection->Connect(dataSource, login, password, Catalog1) ||
                   Connection->Connect(dataSource, login, password, "");
  if (connected) Statement = Connection->NewStatement(false);
  // A trial of the query that ProcessODBCSource runs again at each pass, so a wrong table or
  // condition shows up here.
  if (!Statement || !Statement->ExecFmt("SELECT * FROM %1t", {}, {Catalog1 + ",," + Table1}, WhereClause)) {
    ShowError("Cannot connect to ODBC data source; processing is terminated.",
              "Impossible de connecter à la source de données ODBC. Le traitement est complété.");
    ReleaseConnection();
    return false;
  }
  SourceIsODBC = true;
  return true;
}
