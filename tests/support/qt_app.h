#pragma once
// The one application object of a widget test binary, made on first use and
// kept to the end (Qt wants it to outlive every widget).
#include <QApplication>

inline QApplication &TestApplication() {
  static int argc = 1;
  static char name[] = "orders_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}
