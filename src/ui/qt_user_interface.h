#pragma once
// The seams as the Qt program implements them: message boxes, letting events
// through, sleeping, and the date dialog.
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/dialog_seam.h"
#include "platform/ui_seam.h"
#include "ui/frm_susp_ship.h"

namespace ui {

class QtUserInterface final : public platform::UserInterface {
public:
  QtUserInterface() = default;
  ~QtUserInterface() override { delete notice_; }
  QtUserInterface(const QtUserInterface &) = delete;
  QtUserInterface &operator=(const QtUserInterface &) = delete;
  // owner: the window the boxes belong to (the order form); may be null.
  void SetOwner(QWidget *owner) { owner_ = owner; }
  // A stop signal closes an open box; once it came, a box answers at once as
  // if its window was closed.
  platform::MsgResult MessageBox(std::string_view text, std::string_view caption, platform::MsgIcon icon,
                                 platform::MsgButtons buttons) override;
  // A box that stays open beside the run; a newer notice takes its place.
  void Notify(std::string_view text, std::string_view caption, platform::MsgIcon icon) override;
  void ProcessEvents() override;
  void SleepMs(int ms) override;

private:
  QPointer<QWidget> owner_;
  QPointer<QMessageBox> notice_;
};

// Once a stop signal came, the dialogs answer at once as if cancelled.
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
