// Placeholder program until the window lands: a real window that says so.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("青岚音效大师"));
  window.setMinimumSize(402, 516);
  window.show();
  return app.exec();
}
