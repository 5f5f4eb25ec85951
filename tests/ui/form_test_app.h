// One QApplication for a ui test executable, made on first use on the test
// thread and kept for the whole process (widgets may outlive a test).
#pragma once

#include <QApplication>

namespace sb::test {

inline QApplication& test_app() {
  static int argc = 1;
  static char name[] = "form_test";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace sb::test
