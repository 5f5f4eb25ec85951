// screenshot_pages OUTPUT_DIR: renders the main window once per tab page and
// saves OUTPUT_DIR/page0.png ... page4.png.
//
// The window is shown as it stands right after start-up: the visible results
// of the creation sequence (XP look, first slideshow pictures, banner text,
// a device list showing its first devices, the slider at 50) are set here
// directly, so the tool needs no engine and no sound server. Run it on the
// offscreen platform (QT_QPA_PLATFORM=offscreen) or under a display.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

#include "assets/embedded_blobs.h"
#include "ui/decorations/banner.h"
#include "ui/qt/main_window.h"
#include "ui/qt/widgets/device_list.h"
#include "ui/qt/widgets/picture_box.h"
#include "ui/qt/widgets/tab_control.h"
#include "ui/qt/widgets/transparent_label.h"
#include "ui/qt/widgets/volume_slider.h"

namespace {

QByteArray bytes_of(sb::AssetBlob blob) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(blob.data()),
                                 static_cast<qsizetype>(blob.size()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshot_pages OUTPUT_DIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.exists() && !QDir().mkpath(out.path())) {
    std::fprintf(stderr, "screenshot_pages: cannot create %s\n", argv[1]);
    return 1;
  }

  sb::MainWindow window{sb::FormHandlers{}};
  window.show();
  window.apply_visual_style();
  window.control<sb::PictureBox>("图片框4")->set_picture(bytes_of(sb::blob_slide4_1()));
  window.control<sb::PictureBox>("图片框6")->set_picture(bytes_of(sb::blob_slide6_1()));
  window.control<sb::PictureBox>("图片框5")->set_picture(bytes_of(sb::blob_slide5_1()));
  window.control<sb::TransparentLabel>("透明标签3")
      ->setText(QString::fromStdString(sb::banner_text()));
  auto* list = window.control<sb::DeviceList>("组合框1");
  list->add_item(QStringLiteral("No sound"), 0);
  list->add_item(QStringLiteral("Default"), 1);
  list->set_current_item(1);
  window.control<sb::VolumeSlider>("滑块条1")->set_position(50);

  auto* tabs = window.control<sb::TabControl>("选择夹1");
  for (int page = 0; page < tabs->page_count(); ++page) {
    tabs->set_current_page(page);
    QApplication::processEvents();
    const QString path = out.filePath(QStringLiteral("page%1.png").arg(page));
    if (!window.grab().toImage().save(path)) {
      std::fprintf(stderr, "screenshot_pages: cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
