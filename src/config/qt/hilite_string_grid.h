#pragma once
// A string grid that draws a coloured frame inside chosen cells. The grid's
// user fills Highlights; frames follow their cells when the grid scrolls.
#include <QColor>
#include <QPolygon>
#include <QTableWidget>
#include <cstdint>
#include <utility>
#include <vector>

struct THighlight {
  int32_t Col = 0;
  int32_t Row = 0;
  QColor Color;
};

class THiLiteStringGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit THiLiteStringGrid(QWidget *parent = nullptr);
  THiLiteStringGrid(int rows, int columns, QWidget *parent = nullptr);

  std::vector<THighlight> Highlights;

  // The closed frame lines to draw, in viewport coordinates, in drawing order;
  // cells out of view give none.
  std::vector<std::pair<QPolygon, QColor>> HighlightFrames() const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
};
