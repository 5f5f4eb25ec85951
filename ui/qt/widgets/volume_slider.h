// VolumeSlider: the horizontal track bar 滑块条1 (range 1..50, line step 1,
// page step 5, a tick at every step above the channel, hand cursor).
//
// position_changed fires for every movement the user makes - each line or
// page step by key or mouse, Home, End, the wheel and every step of a drag -
// with the new position already readable through position(); also when the
// step leaves the position where it was (e.g. Left at 1). It does not fire
// when the program sets the position. UI thread only.
#pragma once

#include <QSlider>

namespace sb {

class VolumeSlider : public QSlider {
  Q_OBJECT

 public:
  explicit VolumeSlider(QWidget* parent = nullptr);

  int position() const { return value(); }
  // Sets the position from code; fires nothing.
  void set_position(int position);

 signals:
  void position_changed(int position);

 private:
  void on_action(int action);
  bool from_code_ = false;
};

}  // namespace sb
