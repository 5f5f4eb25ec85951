// Decorations bound to the real window (offscreen): first pictures, clock,
// banner moves handed to the UI thread, gallery geometry and drawing order,
// links from the buttons and the badge, and the desktop opener.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <map>
#include <chrono>
#include <thread>

#include "assets/links_config.h"
#include "ui/decorations/decorations.h"
#include "ui/qt/decorations/desktop_url_opener.h"
#include "ui/decorations/gallery.h"
#include "ui/decorations/slideshow.h"
#include "ui/qt/main_window.h"
#include "ui/qt/widgets/form_timer.h"
#include "ui/qt/widgets/picture_box.h"
#include "ui/qt/widgets/transparent_label.h"

namespace sb {
namespace {

QApplication& app() {
  static int argc = 1;
  static char arg0[] = "decorations_window_test";
  static char* argv[] = {arg0, nullptr};
  // Never destroyed: tearing Qt's input devices down at exit crashes once a
  // synthetic mouse event has made one.
  static auto* instance = new QApplication(argc, argv);
  return *instance;
}

struct RecordingOpener : UrlOpener {
  explicit RecordingOpener(std::vector<std::string>* sink) : out(sink) {}
  void open_url(const std::string& a) override { out->push_back(a); }
  std::vector<std::string>* out;
};

QByteArray bytes_of(AssetBlob b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Runs the event loop until pred holds; the deadline only bounds a failure.
template <class Pred>
bool process_until(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct DecoratedWindow : ::testing::Test {
  DecoratedWindow() {
    app();
    deco.bind(handlers);
    window = std::make_unique<MainWindow>(handlers);
    deco.attach(*window);
  }
  template <class T>
  T* c(const char* name) {
    T* w = window->control<T>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QRect rect(const char* name) { return c<QWidget>(name)->geometry(); }

  std::vector<std::string> opened;
  // Banner runs on real threads, kept so that the test can wait for them.
  std::vector<std::thread> runs;
  Decorations deco{std::make_unique<RecordingOpener>(&opened), [this](std::function<void()> work) {
                     runs.emplace_back(std::move(work));
                     return true;
                   }};
  FormHandlers handlers;
  std::unique_ptr<MainWindow> window;

  ~DecoratedWindow() override {
    for (auto& t : runs) t.join();
  }
};

TEST_F(DecoratedWindow, InitShowsFirstPicturesStartsClockAndSetsBanner) {
  deco.init_decorations();
  EXPECT_EQ(c<PictureBox>("图片框4")->picture(), bytes_of(slide_ring_4()[0]));
  EXPECT_EQ(c<PictureBox>("图片框5")->picture(), bytes_of(slide_ring_5()[0]));
  EXPECT_EQ(c<PictureBox>("图片框6")->picture(), bytes_of(slide_ring_6()[0]));
  EXPECT_FALSE(c<PictureBox>("图片框4")->current_frame().isNull());  // decodes
  EXPECT_EQ(c<FormTimer>("时钟1")->period(), 2500);
  EXPECT_TRUE(c<FormTimer>("时钟1")->running());
  auto* banner = c<TransparentLabel>("透明标签3");
  EXPECT_EQ(banner->text().toStdString(), banner_text());
  // Each line fits on one line, or wrapping would push the second line out
  // of the frame's two rest positions.
  const QFontMetrics metrics(banner->font());
  for (const QString& line : banner->text().split(QStringLiteral("\r\n")))
    EXPECT_LE(metrics.horizontalAdvance(line), banner->width()) << line.toStdString();
}

TEST_F(DecoratedWindow, TickAdvancesPicturesAndBannerSlidesUpThenBack) {
  deco.init_decorations();
  auto* label = c<TransparentLabel>("透明标签3");
  ASSERT_EQ(label->y(), 1);

  emit c<FormTimer>("时钟1")->fired();
  EXPECT_EQ(c<PictureBox>("图片框4")->picture(), bytes_of(slide_ring_4()[1]));
  EXPECT_EQ(c<PictureBox>("图片框5")->picture(), bytes_of(slide_ring_5()[1]));
  EXPECT_EQ(c<PictureBox>("图片框6")->picture(), bytes_of(slide_ring_6()[1]));
  ASSERT_TRUE(process_until([&] { return label->y() == -19; })) << label->y();
  runs.back().join();
  runs.pop_back();
  QCoreApplication::processEvents();
  EXPECT_EQ(label->y(), -19);  // 20 moves, no more
  EXPECT_EQ(label->x(), 1);

  // A move by someone else in between is kept: moves are relative.
  label->move(1, -9);
  emit c<FormTimer>("时钟1")->fired();
  ASSERT_TRUE(process_until([&] { return label->y() == 11; })) << label->y();
}

// Records the regions painted, per widget.
struct PaintLog : QObject {
  std::map<QObject*, std::int64_t> area;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        area[watched] += std::int64_t{r.width()} * r.height();
    }
    return false;
  }
};

TEST_F(DecoratedWindow, BannerMovesPaintOnlyTheStripTheyUncoverAndLookTheSame) {
  window->show();
  ASSERT_TRUE(process_until(
      [&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
  deco.init_decorations();
  auto* label = c<TransparentLabel>("透明标签3");
  auto* frame = c<QWidget>("外形框1");
  QCoreApplication::processEvents();
  PaintLog log;
  label->installEventFilter(&log);
  frame->installEventFilter(&log);

  emit c<FormTimer>("时钟1")->fired();
  ASSERT_TRUE(process_until([&] { return label->y() == -19; })) << label->y();
  runs.back().join();
  runs.pop_back();
  QCoreApplication::processEvents();

  // 20 one-pixel moves: a few rows each (the row uncovered, the outline's
  // rows where they are and where the shift carried them), where repainting
  // the frame's whole inside would be 20 x 211 x 23 pixels for each widget.
  const std::int64_t strips = 20 * 4 * frame->width();
  EXPECT_LE(log.area[label], strips);
  EXPECT_LE(log.area[frame], strips);

  // What is on screen after the shifted pixels is what a full repaint draws.
  const QPoint at = frame->mapTo(window.get(), QPoint(0, 0));
  const QImage shown =
      window->screen()
          ->grabWindow(window->winId(), at.x(), at.y(), frame->width(), frame->height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
  const QImage full = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), full.size());
  EXPECT_TRUE(shown == full);
}

TEST_F(DecoratedWindow, HiddenBannerMovesWithoutPainting) {
  window->show();
  ASSERT_TRUE(process_until(
      [&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
  deco.init_decorations();
  window->hide();
  auto* label = c<TransparentLabel>("透明标签3");
  PaintLog log;
  label->installEventFilter(&log);
  c<QWidget>("外形框1")->installEventFilter(&log);
  emit c<FormTimer>("时钟1")->fired();
  ASSERT_TRUE(process_until([&] { return label->y() == -19; })) << label->y();
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.area.empty());
}

TEST_F(DecoratedWindow, HoveredGalleryBoxZoomsOverItsNeighbour) {
  const QRect base10 = rect("图片框10"), base12 = rect("图片框12");
  EXPECT_EQ(base10, QRect(106, 32, 100, 100));

  emit c<PictureBox>("图片框11")->mouse_moved();
  EXPECT_EQ(rect("图片框11"), QRect(150, 32, 280, 120));
  EXPECT_EQ(rect("图片框10"), base10);
  // Raised: now drawn over every sibling, 图片框12 (topmost in the form) included.
  EXPECT_EQ(c<QWidget>("图片框11")->parentWidget()->children().last(), c<QObject>("图片框11"));

  emit c<PictureBox>("图片框12")->mouse_moved();
  EXPECT_EQ(rect("图片框11"), QRect(210, 32, 180, 100));
  EXPECT_EQ(rect("图片框12"), QRect(106, 100, 290, 130));

  emit c<PictureBox>("图片框10")->mouse_moved();
  handlers.window_hover();
  EXPECT_EQ(rect("图片框12"), base12);
  EXPECT_EQ(rect("图片框10"), QRect(106, 32, 220, 140));  // only 图片框12 goes back
}

TEST_F(DecoratedWindow, SiteButtonsAndLeftPressOnBadgeOpenTheirAddresses) {
  c<QAbstractButton>("超级按钮3")->click();
  c<QAbstractButton>("超级按钮2")->click();
  auto* cover = c<TransparentLabel>("透明标签5");
  const QPointF at(5, 5);
  QMouseEvent right(QEvent::MouseButtonPress, at, cover->mapToGlobal(at), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(cover, &right);
  QMouseEvent left(QEvent::MouseButtonPress, at, cover->mapToGlobal(at), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(cover, &left);
  emit c<PictureBox>("图片框8")->left_pressed();
  c<TransparentLabel>("透明标签4")->setText(QString());
  emit c<PictureBox>("图片框8")->left_pressed();
  EXPECT_EQ(opened, (std::vector<std::string>{kPortalStartUrl, kDownloadPageUrl, kPortalStartUrl,
                                              kDownloadPageUrl, kChatLink, kChatLink, ""}));
}

// A stand-in opener that writes down its argument count and its arguments,
// each ended by a NUL, in the order it was started.
TEST(DesktopUrlOpener, HandsEachAddressOverExactlyAsOneArgument) {
  app();
  const QString folder =
      QDir::temp().filePath(QStringLiteral("sb_opener_%1").arg(QCoreApplication::applicationPid()));
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString log = folder + QStringLiteral("/opened");
  const QString recorder = folder + QStringLiteral("/opener");
  {
    QFile script(recorder);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> '%1'\n").arg(log).toUtf8());
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  }
  const std::vector<std::string> addresses = {
      kPortalStartUrl, kChatLink, "",
      "tencent://Message/?Uin=1 & $(touch " + folder.toStdString() + "/x)'\"; echo",
      "http://例子.测试/路径?q=一"};
  DesktopUrlOpener opener(recorder.toStdString());
  std::string expected;
  for (const auto& address : addresses) {
    opener.open_url(address);
    expected += std::string("1") + '\0' + address + '\0';
    // One at a time, so that the recorder's lines come in order.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto size_now = [&] { return QFileInfo(log).size(); };
    while (size_now() < static_cast<qint64>(expected.size()) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  QFile written(log);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), expected);
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/x")));
  QDir(folder).removeRecursively();
}

}  // namespace
}  // namespace sb
