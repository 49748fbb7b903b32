#pragma once
// One application object for the widget tests.
#include <QApplication>
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

inline void EnsureQtApp() {
  static int argc = 1;
  static char name[] = "config_qt_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  (void)app;
}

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
