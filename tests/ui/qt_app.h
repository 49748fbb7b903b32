#pragma once
// One QApplication for the form tests, with English day and month names.
#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <functional>

#include "support/qt_app.h"

namespace uitest {

inline QApplication &App() {
  static QApplication &app = []() -> QApplication & {
    QApplication &a = TestApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Canada));
    return a;
  }();
  return app;
}

// Runs action once the modal loop that the caller starts next is running.
inline void WhenShown(std::function<void()> action) { QTimer::singleShot(0, &App(), std::move(action)); }

}  // namespace uitest
