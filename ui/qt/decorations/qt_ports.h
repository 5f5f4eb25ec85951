// The decorations' ports over the form's widgets. Each adapter only forwards;
// the behaviour lives in the logic it serves. UI thread, except
// LabelBanner::nudge (any thread).
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/decorations/banner.h"
#include "ui/decorations/decoration_clock.h"
#include "ui/decorations/gallery.h"
#include "ui/decorations/slideshow.h"
#include "ui/qt/widgets/form_timer.h"
#include "ui/qt/widgets/picture_box.h"
#include "ui/qt/widgets/transparent_label.h"

namespace sb {

class PictureBoxSlot final : public PictureSlot {
 public:
  explicit PictureBoxSlot(PictureBox* box) : box_(box) {}
  std::string picture() const override;
  // Wraps the embedded bytes without copying them.
  void set_picture(AssetBlob picture) override;

 private:
  QPointer<PictureBox> box_;
};

class FormTimerClock final : public PeriodicTimer {
 public:
  explicit FormTimerClock(FormTimer* timer) : timer_(timer) {}
  void set_period(int ms) override;

 private:
  QPointer<FormTimer> timer_;
};

class LabelBanner final : public BannerLabel {
 public:
  // Construct on the UI thread.
  explicit LabelBanner(TransparentLabel* label);
  void set_text(const std::string& utf8) override;
  // Queued to the UI thread, which reads the label's top and writes top + dy.
  void nudge(int dy) override;

 private:
  QPointer<TransparentLabel> label_;
  QObject* ui_context_;  // on the UI thread; never destroyed (see .cpp)
};

class WidgetGalleryBox final : public GalleryBox {
 public:
  explicit WidgetGalleryBox(QWidget* box) : box_(box) {}
  void set_left(int v) override;
  void set_top(int v) override;
  void set_width(int v) override;
  void set_height(int v) override;
  // QWidget::raise: top of its siblings' drawing order, no activation.
  void raise_control() override;

 private:
  QPointer<QWidget> box_;
};

}  // namespace sb
