// Construction and the parts of the engine every pass shares.
#include "orders/order.h"

#include "config/messages.h"
#include "config/settings.h"
#include "config/settings_globals.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/ui_seam.h"

// The three pointers are kept, so what they point to must outlive the order. Processed and
// StopRequested may be null: both are tested before use.
TOrder::TOrder(int32_t *Processed, int32_t *Errors, int32_t *StopRequested)
    : Processed(Processed), Errors(Errors), StopRequested(StopRequested) {}

TOrder::~TOrder() {
  ClosePassTables();
  ReleaseConnection();
}

// Both statement pointers are cleared along with the connection that owns the statements, so
// neither is left dangling. A second call finds everything null and does nothing.
void TOrder::ReleaseConnection() {
  Statement = nullptr;
  detailStatement_ = nullptr;
  Connection.reset();  // frees its statements
}

TOrderFieldMap *TOrder::FieldMap(int Map) {
  switch (Map) {
    case 1: return &Map1;
    case 2: return &Map2;
    case 3: return &Map3;
    default: return nullptr;
  }
}

// The cast only shares the switch above; the map comes back const.
const TOrderFieldMap *TOrder::FieldMap(int Map) const { return const_cast<TOrder *>(this)->FieldMap(Map); }

std::string TOrder::Language() {
  // Without loaded settings the language is "US", so an error can still be shown.
  return SystemSettings ? SystemSettings->Str("System Settings", "Language") : std::string("US");
}

void TOrder::ShowError(std::string_view english, std::string_view french) {
  const std::string language = Language();
  platform::UI().MessageBox(PickLanguageText(language, english, french),
                            PickLanguageText(language, "Error...", "Erreur..."), platform::MsgIcon::Exclamation,
                            platform::MsgButtons::Ok);
}
