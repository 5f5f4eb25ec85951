#include "ui/qt/widgets/volume_slider.h"

namespace sb {

VolumeSlider::VolumeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(1, 50);
  setSingleStep(1);
  setPageStep(5);
  setTickPosition(QSlider::TicksAbove);
  setTickInterval(1);
  setCursor(Qt::PointingHandCursor);
  setTracking(true);
  setValue(1);
  // Paints its own face, so 图片框3 beneath shows only as a rim around it.
  setAutoFillBackground(true);
  // Every user movement goes through triggerAction: keys, clicks on the
  // channel, the wheel and each step of a drag. Code that calls setValue
  // does not, so the program's own writes fire nothing.
  connect(this, &QAbstractSlider::actionTriggered, this, &VolumeSlider::on_action);
}

void VolumeSlider::set_position(int position) {
  from_code_ = true;
  setValue(position);
  from_code_ = false;
}

void VolumeSlider::on_action(int action) {
  if (action == SliderNoAction || from_code_) return;
  // The action has moved the slider position but not yet the value: make it
  // readable before the handler runs.
  setValue(sliderPosition());
  emit position_changed(value());
}

}  // namespace sb
