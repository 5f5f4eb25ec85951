// The yardstick for the board's memory at rest: a bare Qt Widgets window of
// the board's size with a title, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare window"));
  window.resize(400, 490);
  window.show();
  return app.exec();
}
