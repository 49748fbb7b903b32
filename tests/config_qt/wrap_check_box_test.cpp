/*
 * Tests a check box built from two child widgets, a box and a wrapping label, that must act as one
 * control. Setters on the outer widget change state, size, border or bevel, and the tests read the
 * effect back from the children's geometry and state. Code changes of state stay silent while
 * mouse clicks emit one signal. Size and frame setters depend on each other: a value that would
 * leave too little room is refused and the old one stays.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "config/qt/wrap_check_box.h"
#include "config_qt/qt_app.h"

namespace {

class WrapCheckBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQtApp(); }
};

TEST_F(WrapCheckBoxTest, StartsAsABoxBesideALabel) {
  TWrapCheckBox w;
  EXPECT_EQ(w.Width(), 80);
  EXPECT_EQ(w.Height(), 17);
  // Setting the bevels at creation lays the parts out for 80 x 17.
  EXPECT_EQ(w.SubCheckBox->geometry(), QRect(1, 2, 13, 13));
  // The label starts at 20 and stops one pixel short of the edge: 80 - 20 - 1 = 59 wide, 17 - 2 =
  // 15 high.
  EXPECT_EQ(w.SubLabel->geometry(), QRect(20, 1, 59, 15));
  EXPECT_EQ(w.SubCheckBox->text(), "");
  EXPECT_EQ(w.Inset(), 0);
}

TEST_F(WrapCheckBoxTest, CheckedFromCodeDoesNotClick) {
  TWrapCheckBox w;
  QSignalSpy clicks(&w, &TWrapCheckBox::clicked);
  w.SetState(Qt::Checked);
  EXPECT_EQ(w.SubCheckBox->checkState(), Qt::Checked);
  EXPECT_EQ(clicks.count(), 0);
  w.SetState(Qt::Unchecked);
  w.SetChecked(true);
  EXPECT_TRUE(w.Checked());
  EXPECT_TRUE(w.SubCheckBox->isChecked());
  w.SetState(Qt::PartiallyChecked);
  EXPECT_EQ(w.SubCheckBox->checkState(), Qt::PartiallyChecked);
  // The partial state counts as checked.
  EXPECT_TRUE(w.Checked());
  w.SetChecked(false);
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(WrapCheckBoxTest, AMouseClickOnBoxOrLabelTogglesOnceAndClicksOnce) {
  TWrapCheckBox w;
  w.SetCaption("Caption");
  w.show();
  QSignalSpy clicks(&w, &TWrapCheckBox::clicked);
  QTest::mouseClick(w.SubCheckBox, Qt::LeftButton);
  EXPECT_TRUE(w.Checked());
  EXPECT_TRUE(w.SubCheckBox->isChecked());
  EXPECT_EQ(clicks.count(), 1);
  // The label has no check state of its own, so its click has to reach the box, and the signal
  // must not be emitted twice on the way.
  QTest::mouseClick(w.SubLabel, Qt::LeftButton);
  EXPECT_FALSE(w.Checked());
  EXPECT_FALSE(w.SubCheckBox->isChecked());
  EXPECT_EQ(clicks.count(), 2);
}

TEST_F(WrapCheckBoxTest, GeometrySettersKeepThePartsInsideTheInset) {
  // With inset i, the box sits i + 1 from its side and is centred vertically, and the label gets
  // width - 2i - 21, never below 0. For "border and bevel" i is 2 + 1 = 3: the box is at 40 - 3 -
  // 1 - 13 = 23 and (25 - 13) / 2 = 6, and the label is 40 - 6 - 21 = 13 wide.
  struct Case {
    const char *name;
    int border;
    bool outerBevel;
    bool rightJustify;
    int width, height;
    QRect box, label;
  } cases[] = {
      {"plain", 0, false, false, 30, 20, QRect(1, 3, 13, 13), QRect(20, 1, 9, 18)},
      {"right", 0, false, true, 30, 20, QRect(16, 3, 13, 13), QRect(1, 1, 9, 18)},
      {"narrow label", 0, false, false, 15, 20, QRect(1, 3, 13, 13), QRect(20, 1, 0, 18)},
      {"bevel", 0, true, false, 40, 21, QRect(2, 4, 13, 13), QRect(21, 2, 17, 17)},
      {"border and bevel", 2, true, true, 40, 25, QRect(23, 6, 13, 13), QRect(4, 4, 13, 17)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TWrapCheckBox w;
    // Size comes before the frame: at the starting height of 17, a bevel plus a border of 2 would
    // not fit and the border would be refused.
    w.SetWidth(c.width);
    w.SetHeight(c.height);
    if (c.outerBevel) w.SetBevelOuter(TBevelCut::bvRaised);
    if (c.border) w.SetBorderWidth(c.border);
    if (c.rightJustify) w.SetAlignment(TAlignment::taRightJustify);
    EXPECT_EQ(w.Width(), c.width);
    EXPECT_EQ(w.Height(), c.height);
    EXPECT_EQ(w.SubCheckBox->geometry(), c.box);
    EXPECT_EQ(w.SubLabel->geometry(), c.label);
  }
}

TEST_F(WrapCheckBoxTest, SizesBelowTheMinimumAreRefused) {
  TWrapCheckBox w;
  // The least size is 15 plus twice the inset, so 10 and 14 both fail while nothing is framed.
  w.SetWidth(10);
  w.SetHeight(14);
  EXPECT_EQ(w.Width(), 80);
  EXPECT_EQ(w.Height(), 17);
  // A bevel needs room for itself on both sides.
  w.SetWidth(16);
  w.SetBevelInner(TBevelCut::bvLowered);
  EXPECT_EQ(w.BevelInner(), TBevelCut::bvNone);
  w.SetWidth(17);
  w.SetBevelInner(TBevelCut::bvLowered);
  EXPECT_EQ(w.BevelInner(), TBevelCut::bvLowered);
  EXPECT_EQ(w.Inset(), 1);
  // Now 17 is the least width and height the bevel leaves.
  w.SetWidth(16);
  EXPECT_EQ(w.Width(), 17);
  // A border of 1 beside the bevel makes the inset 2 and the least size 19, more than the present
  // 17. A bevel width of 2 fails by the same sum.
  w.SetBorderWidth(1);
  EXPECT_EQ(w.BorderWidth(), 0);
  w.SetBevelWidth(2);
  EXPECT_EQ(w.BevelWidth(), 1);
  // With no bevel shown the width is taken as it is.
  w.SetBevelInner(TBevelCut::bvNone);
  w.SetBevelWidth(5);
  EXPECT_EQ(w.BevelWidth(), 5);
}

TEST_F(WrapCheckBoxTest, EnabledAndWordWrapReachTheParts) {
  TWrapCheckBox w;
  w.SetWordWrap(true);
  EXPECT_TRUE(w.SubLabel->wordWrap());
  w.SetEnabled(false);
  EXPECT_FALSE(w.SubCheckBox->isEnabled());
  EXPECT_FALSE(w.SubLabel->isEnabled());
}

}  // namespace
