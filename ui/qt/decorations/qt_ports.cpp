#include "ui/qt/decorations/qt_ports.h"

#include <QMetaObject>
#include <QPointer>

#include "ui/qt/widgets/shape_box.h"

namespace sb {

std::string PictureBoxSlot::picture() const {
  if (!box_) return {};
  const QByteArray bytes = box_->picture();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void PictureBoxSlot::set_picture(AssetBlob picture) {
  if (!box_) return;
  box_->set_picture(QByteArray::fromRawData(reinterpret_cast<const char*>(picture.data()),
                                            static_cast<qsizetype>(picture.size())));
}

void FormTimerClock::set_period(int ms) {
  if (timer_) timer_->set_period(ms);
}

LabelBanner::LabelBanner(TransparentLabel* label)
    // Banner runs may post moves after the window and even the application
    // are gone; a context that is never destroyed keeps the post itself safe,
    // and the QPointer drops moves to a label that no longer exists.
    : label_(label), ui_context_(new QObject) {
  // Each move then repaints only the strip it uncovers and the frame's
  // outline; Qt paints nothing while the window is hidden or minimised, and
  // the position still moves.
  if (!label_) return;
  if (auto* frame = qobject_cast<ShapeBox*>(label_->parentWidget())) {
    label_->set_backdrop(
        [frame = QPointer<ShapeBox>(frame)](QPainter& painter) {
          if (frame) frame->draw(painter);
        },
        frame->outline_region());
  }
}

void LabelBanner::set_text(const std::string& utf8) {
  if (label_) label_->setText(QString::fromStdString(utf8));
}

void LabelBanner::nudge(int dy) {
  QMetaObject::invokeMethod(
      ui_context_,
      [label = label_, dy] {
        // Relative to where the label is now, not to a target.
        if (label) label->move(label->x(), label->y() + dy);
      },
      Qt::QueuedConnection);
}

void WidgetGalleryBox::set_left(int v) {
  if (box_) box_->move(v, box_->y());
}
void WidgetGalleryBox::set_top(int v) {
  if (box_) box_->move(box_->x(), v);
}
void WidgetGalleryBox::set_width(int v) {
  if (box_) box_->resize(v, box_->height());
}
void WidgetGalleryBox::set_height(int v) {
  if (box_) box_->resize(box_->width(), v);
}
void WidgetGalleryBox::raise_control() {
  if (box_) box_->raise();
}

}  // namespace sb
