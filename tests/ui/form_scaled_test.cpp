// The Qt board on a display at 150 % (QT_SCALE_FACTOR=1.5, set by CTest):
// the window's picture is 600 x 735 device pixels, the colours the form
// fixes sit at their scaled places, and a caption is drawn with a font half
// as tall again rather than a 96-dpi drawing stretched.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>

#include "tests/ui/form_test_app.h"
#include "ui/form_table.h"
#include "ui/qt/main_window.h"

namespace sb {
namespace {

using test::test_app;

// The rows of `image` within `rect` that hold ink of the caption: a pixel
// nearer the text colour than the face colour (edges of the glyphs are
// blended), first to last.
int ink_rows(const QImage& image, const QRect& rect, QRgb text, QRgb face) {
  const auto distance = [](QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
  };
  int first = -1, last = -1;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (distance(p, text) < distance(p, face)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

QRect scaled(const QRect& r, double s) {
  return QRect(QPoint(qRound(r.left() * s), qRound(r.top() * s)),
               QPoint(qRound((r.right() + 1) * s) - 1, qRound((r.bottom() + 1) * s) - 1));
}

TEST(FormScaled, WindowAtOneAndAHalfTimesItsSizeWithFontsNotStretched) {
  test_app();
  ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "1.5") << "run by CTest with the scale factor";
  MainWindow window{FormHandlers{}};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.size(), QSize(400, 490)) << "the layout stays in the form's units";

  const QImage image = window.grab().toImage();
  ASSERT_EQ(image.size(), QSize(600, 735));

  // Points whose colour the form fixes, at their places times 1.5.
  struct Point {
    const char* what;
    QPoint at;
    QRgb colour;
  };
  const Point points[] = {
      {"red rule 标签4", {200, 3}, qRgb(255, 0, 0)},
      {"grey bar 标签3", {77, 15}, qRgb(128, 128, 128)},
      {"grey bar 标签7", {316, 15}, qRgb(128, 128, 128)},
      {"white outline of 外形框1", {200, 462}, qRgb(255, 255, 255)},
      {"red face of 超级按钮1", {320, 261}, qRgb(255, 0, 0)},
      {"red face of 超级按钮3", {329, 482}, qRgb(255, 0, 0)},
  };
  for (const Point& p : points) {
    const QPoint at(qRound(p.at.x() * 1.5), qRound(p.at.y() * 1.5));
    EXPECT_EQ(image.pixel(at) & 0xFFFFFF, p.colour & 0xFFFFFF) << p.what;
  }

  // 超级按钮1's caption: drawn at 1.5 its ink is about half as tall again as
  // the same button drawn at 1.
  const ControlRow& stop = *form_row("超级按钮1");
  QWidget* button = window.control<QWidget>("超级按钮1");
  ASSERT_NE(button, nullptr);
  QImage plain(button->size(), QImage::Format_RGB32);
  plain.setDevicePixelRatio(1.0);
  button->render(&plain);
  const QRgb text = qRgb(stop.text_colour.r, stop.text_colour.g, stop.text_colour.b);
  const QRgb face = qRgb(stop.background.r, stop.background.g, stop.background.b);
  // Inside the button's edges, which are neither colour.
  const int rows_1 = ink_rows(plain, plain.rect().adjusted(4, 4, -4, -4), text, face);
  const int rows_15 =
      ink_rows(image, scaled(button->geometry(), 1.5).adjusted(6, 6, -6, -6), text, face);
  ASSERT_GT(rows_1, 0);
  EXPECT_NEAR(double(rows_15) / rows_1, 1.5, 0.25)
      << rows_1 << " rows at 1, " << rows_15 << " at 1.5";
}

}  // namespace
}  // namespace sb
