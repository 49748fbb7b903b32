#pragma once
// A check box whose caption wraps over several lines: a panel holding a
// 13 x 13 box and a label. Geometry goes through the Set... operations below,
// which keep the two parts laid out inside the bevels and border.
#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QWidget>

class TWrapCheckBox;

class TWrapSubCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TWrapSubCheckBox(TWrapCheckBox *owner);
};

class TWrapSubLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TWrapSubLabel(TWrapCheckBox *owner);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  TWrapCheckBox *owner_;
};

enum class TAlignment { taLeftJustify, taRightJustify };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TWrapCheckBox : public QWidget {
  Q_OBJECT
 public:
  explicit TWrapCheckBox(QWidget *parent = nullptr);

  TWrapSubCheckBox *SubCheckBox = nullptr;
  TWrapSubLabel *SubLabel = nullptr;

  bool Focused() const { return focused_; }
  TAlignment Alignment() const { return alignment_; }
  QString Caption() const { return caption_; }
  bool Checked() const { return checked_; }
  Qt::CheckState State() const { return state_; }
  bool IsUpdating() const { return isUpdating_; }
  bool WordWrap() const { return wordWrap_; }
  TBevelCut BevelInner() const { return bevelInner_; }
  TBevelCut BevelOuter() const { return bevelOuter_; }
  int BevelWidth() const { return bevelWidth_; }
  int BorderWidth() const { return borderWidth_; }
  int Width() const { return width(); }
  int Height() const { return height(); }
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }

  void SetCaption(const QString &value);
  void SetChecked(bool value);
  void SetState(Qt::CheckState value);
  void SetWordWrap(bool value);
  void SetEnabled(bool value);
  void SetAlignment(TAlignment value);
  void SetHeight(int value);
  void SetWidth(int value);
  void SetBevelInner(TBevelCut value);
  void SetBevelOuter(TBevelCut value);
  void SetBevelWidth(int value);
  void SetBorderWidth(int value);

  // BorderWidth, plus BevelWidth for each bevel that is shown.
  int Inset() const;

  // Toggles Checked and fires clicked().
  void Click();
  // The box part's own click: ignored while the owner changes the box.
  void SubCheckBoxClick();
  void SubLabelClick();

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void SetBevel(TBevelCut &bevel, TBevelCut value);
  void Reapply();
  bool FitsInset(int inset) const;

  bool focused_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  QString caption_;
  bool checked_ = false;
  Qt::CheckState state_ = Qt::Unchecked;
  bool isUpdating_ = false;
  bool wordWrap_ = false;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  TBevelCut bevelOuter_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  int minWidth_ = 15;
  int minHeight_ = 15;
};
