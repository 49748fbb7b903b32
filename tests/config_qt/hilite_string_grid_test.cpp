/*
 * Checks that the grid turns its highlight list into one closed frame for each entry whose cell is
 * in view, keeps list order so that later entries paint over earlier ones, and picks the entries
 * afresh after scrolling.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>

#include "config/qt/hilite_string_grid.h"
#include "config_qt/qt_app.h"

namespace {

class HiLiteStringGridTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQtApp(); }
};

TEST_F(HiLiteStringGridTest, FramesFollowVisibleCellsInOrder) {
  THiLiteStringGrid grid(50, 3);
  grid.resize(300, 200);
  grid.show();
  EXPECT_TRUE(grid.Highlights.empty());
  // An entry gives column before row: 45 fits only among the 50 rows, and 7 lies past the 3
  // columns.
  grid.Highlights.push_back({1, 1, Qt::red});
  grid.Highlights.push_back({1, 1, Qt::blue});
  grid.Highlights.push_back({0, 45, Qt::green});  // out of view
  grid.Highlights.push_back({7, 0, Qt::green});   // no such cell

  auto frames = grid.HighlightFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].second, QColor(Qt::red));
  EXPECT_EQ(frames[1].second, QColor(Qt::blue));
  QRect cell = grid.visualRect(grid.model()->index(1, 1));
  EXPECT_EQ(frames[0].first.first(), cell.topLeft() + QPoint(2, 2));
  EXPECT_EQ(frames[0].first.size(), 5);
  EXPECT_EQ(frames[0].first.last(), frames[0].first.first());

  // The later frame is drawn on top.
  QImage image = grid.viewport()->grab().toImage();
  // Two pixels in from the left is the frame's left side, and half the height keeps clear of its
  // corners.
  QPoint onFrame = cell.topLeft() + QPoint(2, cell.height() / 2);
  EXPECT_EQ(QColor(image.pixel(onFrame)), QColor(Qt::blue));

  // After scrolling to the end the far row shows and row 1 does not.
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  frames = grid.HighlightFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].second, QColor(Qt::green));
}

}  // namespace
