#pragma once
// One QApplication for the form tests, with English day and month names.
#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <functional>

namespace uitest {

inline QApplication &App() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    auto *a = new QApplication(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Canada));
    return a;
  }();
  return *app;
}

// Runs action once the modal loop that the caller starts next is running.
inline void WhenShown(std::function<void()> action) { QTimer::singleShot(0, &App(), std::move(action)); }

}  // namespace uitest
