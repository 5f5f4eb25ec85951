// RemoteBoard: what the phone remote and the local control interface may ask
// of the board, and nothing more. The server (remote_api.h) drives it; the
// board implements it (the adapter lives in app/).
//
// The remote can play a sound button, stop, read and move the volume slider,
// and list the buttons. It cannot reach files, commands or the output device:
// no method here leads there.
//
// Thread rules: every method is called from the server's worker threads,
// several at once, never from the UI thread. The implementation hands
// play_button, stop and set_slider_position to the UI thread (or runs them as
// units under Playback's mutex) and returns without waiting for the sound.
// buttons() and page_titles() give the fixed table and may be answered from
// any thread. The board calls the watcher's board_changed() from any thread
// (usually the UI thread) after its state changed, whoever changed it (the
// window's slider, a hotkey, the remote); the call is cheap and never calls
// back into the board. watch(nullptr) returns only when no board_changed()
// call is running any more.
#pragma once

#include <string>
#include <vector>

namespace sb {

// 滑块条1's range; the board's volume is position / 50 (volume_of_slider).
inline constexpr int kRemoteSliderMin = 1;
inline constexpr int kRemoteSliderMax = 50;
inline constexpr double kRemoteSliderPerVolume = 50.0;

struct RemoteButton {
  int number = 0;       // N of 按钮N
  int page = 0;         // tab page 1..3
  std::string caption;  // UTF-8, as the button shows it
  bool operator==(const RemoteButton&) const = default;
};

class RemoteBoardWatcher {
 public:
  virtual void board_changed() = 0;

 protected:
  ~RemoteBoardWatcher() = default;
};

class RemoteBoard {
 public:
  virtual ~RemoteBoard() = default;

  // The sound buttons, in page order and then grid order.
  virtual std::vector<RemoteButton> buttons() = 0;
  // The headers of the pages that hold sound buttons, first page first.
  virtual std::vector<std::string> page_titles() = 0;
  // As a click on 按钮N: false (and nothing done) when N is no sound button.
  virtual bool play_button(int number) = 0;
  // As a click on 超级按钮1.
  virtual void stop() = 0;
  // 滑块条1's position, kRemoteSliderMin..kRemoteSliderMax.
  virtual int slider_position() = 0;
  // Moves 滑块条1 as a drag does (the volume follows); position in range.
  virtual void set_slider_position(int position) = 0;
  // The one watcher told of changes, or nullptr for none.
  virtual void watch(RemoteBoardWatcher* watcher) = 0;
};

}  // namespace sb
