#pragma once
// The wizard's pages as the run driver sees them. The Qt forms implement these;
// tests drive the page loop with scripted pages.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// Answers of a page.
inline constexpr uint8_t kAnswerNext = 0;
inline constexpr uint8_t kAnswerPrevious = 1;
inline constexpr uint8_t kAnswerExit = 2;

// Modal results of the forms' buttons.
inline constexpr int kResultNone = 0;
inline constexpr int kResultClosed = 2;
inline constexpr int kResultExit = 3;
inline constexpr int kResultNext = 6;
inline constexpr int kResultPrevious = 7;

// The multiple-choice questions of the wizard form.
class WizardPages {
public:
  virtual ~WizardPages() = default;
  // Answers next, previous or exit; chosen is the index of the choice (next) or -1.
  virtual uint8_t Ask(const std::string &question, const std::vector<std::string> &choices,
                      const std::vector<std::string> &descriptions, bool hidePrevious, bool hideNext,
                      int &chosen) = 0;
};

enum class OrderEdit { Source, DefaultShipment, TrackOut };
enum class OrderBox {
  TrackOut,
  MailListSrvLvl,
  MailListBillOpt,
  MailListRefOpt,
  AutoPrint,
  SaveErrors,
  Suspend,
  Overwrite,
  TotalWeight,
};

// The order form: its four pages, its fields and the run's counters.
class OrderPages {
public:
  virtual ~OrderPages() = default;
  // Pages 0 to 2 are modal and answer next, previous or exit; page 3 (running)
  // is shown without waiting.
  virtual uint8_t ShowPage(const std::string &text, uint8_t page, uint8_t kind, bool isText) = 0;
  virtual void Hide() = 0;
  virtual std::string Text(OrderEdit edit) const = 0;
  virtual void SetText(OrderEdit edit, const std::string &text) = 0;
  virtual bool Checked(OrderBox box) const = 0;
  virtual void SetChecked(OrderBox box, bool checked) = 0;
  // lblWizard and cmdPrevious.
  virtual void SetPageText(const std::string &text) = 0;
  virtual void SetPreviousCaption(const std::string &caption) = 0;
  virtual int ModalResult() const = 0;
  virtual void SetDisplayTimer(bool enabled) = 0;
  virtual void UpdateDisplay() = 0;  // one refresh of the counters

  int32_t Processed = 0;
  int32_t Errors = 0;
  int32_t StopRequested = 0;
};

}  // namespace ui
