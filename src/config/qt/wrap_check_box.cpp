/*
 * Joins a small check box and a wrapping label into one control that toggles wherever it is
 * clicked. Clicks on the box, the label or the bare panel all end in Click, which flips checked_,
 * brings the box into line and emits clicked. The isUpdating_ flag keeps changes made from code
 * from coming back as clicks. Layout depends on Inset, so each change of bevel or border ends in
 * Reapply, which runs SetHeight and SetWidth again at the current size.
 */
#include "config/qt/wrap_check_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

// toggled is emitted for setChecked from code as well as for the user, which is why
// SubCheckBoxClick has to test isUpdating_.
TWrapSubCheckBox::TWrapSubCheckBox(TWrapCheckBox *owner) : QCheckBox(owner) {
  // Any change of the box counts as its click, as the owner expects.
  connect(this, &QCheckBox::toggled, owner, [owner](bool) { owner->SubCheckBoxClick(); });
}

TWrapSubLabel::TWrapSubLabel(TWrapCheckBox *owner) : QLabel(owner), owner_(owner) {}

void TWrapSubLabel::mousePressEvent(QMouseEvent *event) {
  // Taken here, so that the owner does not see the same click again.
  event->accept();
}

void TWrapSubLabel::mouseReleaseEvent(QMouseEvent *event) {
  QLabel::mouseReleaseEvent(event);
  event->accept();
  // Releasing outside the label cancels the click. Accepting the event above matters too: if it
  // went on to the owner, its mouseReleaseEvent would toggle a second time and undo the first.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) owner_->SubLabelClick();
}

TWrapCheckBox::TWrapCheckBox(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  resize(80, 17);
  SubCheckBox = new TWrapSubCheckBox(this);
  SubCheckBox->setText(QString());
  SubCheckBox->setGeometry(1, 1, 13, 13);
  // Focus belongs to the panel, which draws the dotted focus frame itself.
  SubCheckBox->setFocusPolicy(Qt::NoFocus);
  SubLabel = new TWrapSubLabel(this);
  SubLabel->setGeometry(20, 1, 59, 13);
  SubLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The bevel setters end in Reapply, which moves both parts, so the box and the label must exist
  // by now.
  SetBevelInner(TBevelCut::bvNone);
  SetBevelOuter(TBevelCut::bvNone);
}

// With a border of 2, a bevel width of 1 and both bevels on, the inset is 2 + 1 + 1 = 4. bvSpace
// counts as a shown bevel although nothing is painted for it.
int TWrapCheckBox::Inset() const {
  return borderWidth_ + (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0) +
         (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0);
}

void TWrapCheckBox::SetCaption(const QString &value) {
  caption_ = value;
  SubLabel->setText(value);
}

// setChecked emits toggled before it returns, so the flag has to surround the call. No clicked
// signal results from this method.
void TWrapCheckBox::SetChecked(bool value) {
  checked_ = value;
  isUpdating_ = true;
  SubCheckBox->setChecked(value);
  isUpdating_ = false;
}

void TWrapCheckBox::SetState(Qt::CheckState value) {
  state_ = value;
  // Changing the box from code is not a click, as with Checked.
  isUpdating_ = true;
  // Once the box is tristate it stays so, even when a later state is plainly checked or unchecked.
  SubCheckBox->setTristate(value == Qt::PartiallyChecked || SubCheckBox->isTristate());
  SubCheckBox->setCheckState(value);
  isUpdating_ = false;
}

void TWrapCheckBox::SetWordWrap(bool value) {
  wordWrap_ = value;
  SubLabel->setWordWrap(value);
}

void TWrapCheckBox::SetEnabled(bool value) {
  setEnabled(value);
  SubCheckBox->setEnabled(value);
  SubLabel->setEnabled(value);
}

// Moves the parts sideways only; SetHeight places them vertically. At width 80 and inset 0, right
// justification puts the label at 1 and the 13 pixel box at 80 - 14 = 66, leaving one pixel free
// on its right.
void TWrapCheckBox::SetAlignment(TAlignment value) {
  alignment_ = value;
  int inset = Inset();
  QRect box = SubCheckBox->geometry();
  QRect label = SubLabel->geometry();
  // The box's own (empty) caption goes to the side away from the label.
  if (value == TAlignment::taLeftJustify) {
    box.moveLeft(inset + 1);
    label.moveLeft(inset + 20);
    SubCheckBox->setLayoutDirection(Qt::LeftToRight);
  } else {
    SubCheckBox->setLayoutDirection(Qt::RightToLeft);
    label.moveLeft(inset + 1);
    box.moveLeft(width() - inset - 14);
  }
  SubCheckBox->setGeometry(box);
  SubLabel->setGeometry(label);
}

void TWrapCheckBox::SetHeight(int value) {
  int inset = Inset();
  // A height too small for the insets and the minimum is ignored, not clamped. At height 40 and
  // inset 2, the box top is (40 - 13) / 2 = 13 and the label gets top 3 and height 34.
  if (value < 2 * inset + minHeight_) return;
  resize(width(), value);
  QRect box = SubCheckBox->geometry();
  box.moveTop((value - 13) / 2);
  SubCheckBox->setGeometry(box);
  QRect label = SubLabel->geometry();
  // QRect::setTop keeps the bottom edge and so alters the height, which is why the height is set
  // after it.
  label.setTop(inset + 1);
  label.setHeight(value - 2 * inset - 2);
  SubLabel->setGeometry(label);
}

void TWrapCheckBox::SetWidth(int value) {
  int inset = Inset();
  if (value < 2 * inset + minWidth_) return;
  resize(value, height());
  QRect label = SubLabel->geometry();
  // The label starts 20 pixels in and keeps 1 free at the end, hence 21. The minimum width is
  // smaller than that, so the result is held at 0.
  label.setWidth(std::max(0, value - 2 * inset - 21));
  SubLabel->setGeometry(label);
  // A right-justified box is placed from the panel's right edge, so it has to move with the new
  // width.
  SetAlignment(alignment_);
}

bool TWrapCheckBox::FitsInset(int inset) const {
  return width() >= 2 * inset + minWidth_ && height() >= 2 * inset + minHeight_;
}

// Resizing to the same size still lays out the parts from the new inset, but may cause no repaint,
// so update() asks for one.
void TWrapCheckBox::Reapply() {
  SetHeight(height());
  SetWidth(width());
  update();
}

void TWrapCheckBox::SetBevel(TBevelCut &bevel, TBevelCut value) {
  // Only turning a bevel on can enlarge the inset. At the initial height of 17 and bevel width 1,
  // the first bevel needs 2 + 15 = 17 and fits; a second needs 19 and is ignored.
  if (bevel == TBevelCut::bvNone && value != TBevelCut::bvNone && !FitsInset(Inset() + bevelWidth_)) return;
  bevel = value;
  Reapply();
}

void TWrapCheckBox::SetBevelInner(TBevelCut value) { SetBevel(bevelInner_, value); }
void TWrapCheckBox::SetBevelOuter(TBevelCut value) { SetBevel(bevelOuter_, value); }

void TWrapCheckBox::SetBevelWidth(int value) {
  bool bevelsNone = bevelInner_ == TBevelCut::bvNone && bevelOuter_ == TBevelCut::bvNone;
  if (bevelsNone || (width() >= minWidth_ + 2 * (borderWidth_ + value) &&
                     height() >= minHeight_ + 2 * (borderWidth_ + value)))
    bevelWidth_ = value;
  Reapply();
}

void TWrapCheckBox::SetBorderWidth(int value) {
  // Tests the inset as it would be with the new border: one bevel of 1 and a border going from 0
  // to 2 give 3, which needs a height of 21.
  if (!FitsInset(Inset() + value - borderWidth_)) return;
  borderWidth_ = value;
  Reapply();
}

// The state changes before the signal, so a handler reading Checked() sees the new value.
void TWrapCheckBox::Click() {
  SetChecked(!checked_);
  emit clicked();
}

void TWrapCheckBox::SubCheckBoxClick() {
  if (isUpdating_) return;
  // The box has already flipped itself; Click brings checked_ level with it, and its setChecked
  // call then changes nothing.
  Click();
  setFocus();
}

void TWrapCheckBox::SubLabelClick() {
  Click();
  setFocus();
}

void TWrapCheckBox::mouseReleaseEvent(QMouseEvent *event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TWrapCheckBox::focusInEvent(QFocusEvent *event) {
  focused_ = true;
  update();
  QWidget::focusInEvent(event);
}

void TWrapCheckBox::focusOutEvent(QFocusEvent *event) {
  focused_ = false;
  update();
  QWidget::focusOutEvent(event);
}

void TWrapCheckBox::paintEvent(QPaintEvent *event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  int w = bevelWidth_;
  auto drawBevel = [&](TBevelCut cut, int offset) {
    if (cut == TBevelCut::bvNone || cut == TBevelCut::bvSpace) return;
    // Raised edges are light at the top left and dark at the bottom right; lowered ones are the
    // reverse.
    QColor topLeft = cut == TBevelCut::bvRaised ? palette().light().color() : palette().dark().color();
    QColor bottomRight = cut == TBevelCut::bvRaised ? palette().dark().color() : palette().light().color();
    for (int i = 0; i < w; ++i) {
      QRect r = rect().adjusted(offset + i, offset + i, -(offset + i) - 1, -(offset + i) - 1);
      painter.setPen(topLeft);
      painter.drawLine(r.topLeft(), r.topRight());
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.setPen(bottomRight);
      painter.drawLine(r.bottomLeft(), r.bottomRight());
      painter.drawLine(r.topRight(), r.bottomRight());
    }
  };
  drawBevel(bevelOuter_, 0);
  // The inner bevel starts inside the outer one and the border: an outer width of 1 and a border
  // of 2 give offset 3.
  drawBevel(bevelInner_, (bevelOuter_ != TBevelCut::bvNone ? w : 0) + borderWidth_);
  if (focused_) {
    int inset = Inset();
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    const QPoint points[] = {{inset, inset},
                             {width() - inset - 1, inset},
                             {width() - inset - 1, height() - inset - 1},
                             {inset, height() - inset - 1},
                             {inset, inset}};
    painter.drawPolyline(points, 5);
  }
}
