#pragma once
// The seams as the Qt program implements them: message boxes, letting events
// through, sleeping, and the date dialog.
#include <QPointer>
#include <QWidget>

#include "platform/dialog_seam.h"
#include "platform/ui_seam.h"
#include "ui/frm_susp_ship.h"

namespace ui {

class QtUserInterface final : public platform::UserInterface {
public:
  // owner: the window the boxes belong to (the order form); may be null.
  void SetOwner(QWidget *owner) { owner_ = owner; }
  platform::MsgResult MessageBox(std::string_view text, std::string_view caption, platform::MsgIcon icon,
                                 platform::MsgButtons buttons) override;
  void ProcessEvents() override;
  void SleepMs(int ms) override;

private:
  QPointer<QWidget> owner_;
};

class QtDialogs final : public platform::DialogInterface {
public:
  QtDialogs(RunSettings &settings, DateDialogServices services) : settings_(settings), services_(std::move(services)) {}
  void SetOwner(QWidget *owner) { owner_ = owner; }
  int AskSuspendRelease() override;
  TDateTime PickServiceDate(int mode, std::string_view country, std::string_view province) override;

private:
  RunSettings &settings_;
  DateDialogServices services_;
  QPointer<QWidget> owner_;
};

}  // namespace ui
