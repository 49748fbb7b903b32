#pragma once
// The date dialog and the wizard's questions as code below the forms sees them.
// The Qt forms install the real implementation at start-up; tests install a
// scripted one. Without one, a headless default that refuses every question.
#include <string_view>

#include "platform/dates.h"

namespace platform {

class DialogInterface {
public:
  virtual ~DialogInterface() = default;
  // The release date of suspended shipments: 6 when a date was accepted (and
  // stored in [Shipments Setup] "ReleaseDate"), otherwise 2.
  virtual int AskSuspendRelease() = 0;
  // A return-service date for modes 1 to 5: the accepted date, or 0 when cancelled.
  virtual TDateTime PickServiceDate(int mode, std::string_view country, std::string_view province) = 0;
};

class HeadlessDialogs final : public DialogInterface {
public:
  int AskSuspendRelease() override { return 2; }
  TDateTime PickServiceDate(int, std::string_view, std::string_view) override { return 0; }
};

namespace detail {
inline DialogInterface *&InstalledDialogs() {
  static DialogInterface *installed = nullptr;
  return installed;
}
}  // namespace detail

inline DialogInterface &Dialogs() {
  static HeadlessDialogs headless;
  DialogInterface *d = detail::InstalledDialogs();
  return d ? *d : headless;
}

// Installs dialogs (not owned); null restores the headless default. Returns the previous one.
inline DialogInterface *SetDialogs(DialogInterface *dialogs) {
  DialogInterface *previous = detail::InstalledDialogs();
  detail::InstalledDialogs() = dialogs;
  return previous;
}

}  // namespace platform
