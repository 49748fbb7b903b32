#pragma once
// One application object for the widget tests.
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

#include "support/qt_app.h"

inline void EnsureQtApp() { TestApplication(); }

// Readable values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) {
  *os << '{';
  for (const QString &s : l) *os << '"' << s.toStdString() << "\" ";
  *os << '}';
}
inline void PrintTo(const QRect &r, std::ostream *os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
