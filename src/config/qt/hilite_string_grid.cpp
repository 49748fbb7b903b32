/*
 * Draws coloured frames around chosen cells on top of an ordinary table. HighlightFrames turns the
 * Highlights entries into outlines in viewport coordinates, and paintEvent draws them after the
 * base class has painted the cells. The outlines are worked out afresh at every paint, so they
 * follow scrolling and resizing.
 */
#include "config/qt/hilite_string_grid.h"

#include <QPainter>
#include <QPen>

THiLiteStringGrid::THiLiteStringGrid(QWidget *parent) : QTableWidget(parent) {}

THiLiteStringGrid::THiLiteStringGrid(int rows, int columns, QWidget *parent) : QTableWidget(rows, columns, parent) {}

std::vector<std::pair<QPolygon, QColor>> THiLiteStringGrid::HighlightFrames() const {
  std::vector<std::pair<QPolygon, QColor>> frames;
  QRect visible = viewport()->rect();
  for (const THighlight &h : Highlights) {
    QModelIndex index = model()->index(h.Row, h.Col);
    // Entries outside the model or in hidden rows and columns are skipped, so Highlights may hold
    // them.
    if (!index.isValid() || isRowHidden(h.Row) || isColumnHidden(h.Col)) continue;
    QRect cell = visualRect(index);
    if (cell.isEmpty() || !cell.intersects(visible)) continue;
    int left = cell.left(), top = cell.top();
    // Left plus width, because QRect::right() is one pixel less.
    int right = cell.left() + cell.width(), bottom = cell.top() + cell.height();
    QPolygon line;
    // Two pixels inside the cell, with the first point repeated because a polyline does not close
    // itself. A 100 by 20 cell at the origin gives corners (2,2) and (98,18).
    line << QPoint(left + 2, top + 2) << QPoint(right - 2, top + 2) << QPoint(right - 2, bottom - 2)
         << QPoint(left + 2, bottom - 2) << QPoint(left + 2, top + 2);
    frames.emplace_back(line, h.Color);
  }
  return frames;
}

void THiLiteStringGrid::paintEvent(QPaintEvent *event) {
  // Must come first, or the cells would be painted over the frames.
  QTableWidget::paintEvent(event);
  QPainter painter(viewport());
  QPen pen = painter.pen();
  pen.setWidth(2);
  for (const auto &[line, color] : HighlightFrames()) {
    pen.setColor(color);
    painter.setPen(pen);
    painter.drawPolyline(line);
  }
}

void THiLiteStringGrid::scrollContentsBy(int dx, int dy) {
  QTableWidget::scrollContentsBy(dx, dy);
  // Scrolling may shift existing pixels and repaint just the exposed strip; a full update redraws
  // the frames at their new places.
  viewport()->update();
}
