// RemoteBoardAdapter: the Board as the phone remote sees it (RemoteBoard).
//
// The buttons are the form table's sound buttons (the clip catalogue), each
// with the caption it shows and its page of 选择夹1 counted from 1; the page
// titles are those pages' headers without their blanks. play_button(N) and
// stop() run what a click on 按钮N or 超级按钮1 runs (click_of over the
// window's handlers): Playback's play_clip with that button's clip, one at a
// time, at the current volume, through the chosen output.
//
// The slider: set_slider_position() records the position at once (the
// answer and the stream read it) and hands the move to the UI thread, where
// the window's 滑块条1 is set (firing nothing) and the slider's own handler
// runs (apply_volume), as for a drag. slider_moved() is the window's side:
// the toolkit calls it from 滑块条1's handler and once with the position the
// creation sequence set. Either way the watcher hears of it.
//
// Thread rules: as RemoteBoard says. buttons(), page_titles(), play_button(),
// stop(), slider_position(), set_slider_position() and watch() from any
// thread; slider_moved() on the UI thread. The handlers and the hand-over
// outlive the adapter (they live in the never-destroyed Board and toolkit).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "remote/remote_board.h"
#include "ui/form_handlers.h"
#include "ui/form_table.h"
#include "ui/shell/ui_hand_over.h"

namespace sb {

// The sound buttons of `table`, in its order (page order, then grid order).
std::vector<RemoteButton> remote_buttons_of(const std::vector<ControlRow>& table);
// The headers of the pages `buttons` are on, without blanks, first page first.
std::vector<std::string> remote_page_titles_of(const std::vector<TabPageRow>& pages,
                                               const std::vector<RemoteButton>& buttons);

class RemoteBoardAdapter final : public RemoteBoard {
 public:
  // `set_window_slider` moves the window's 滑块条1 from code (UI thread).
  RemoteBoardAdapter(const FormHandlers& handlers, UiHandOver& ui,
                     std::function<void(int position)> set_window_slider);

  std::vector<RemoteButton> buttons() override { return buttons_; }
  std::vector<std::string> page_titles() override { return page_titles_; }
  bool play_button(int number) override;
  void stop() override;
  int slider_position() override { return slider_.load(); }
  void set_slider_position(int position) override;
  void watch(RemoteBoardWatcher* watcher) override;

  // 滑块条1 is at `position` now (UI thread).
  void slider_moved(int position);

 private:
  void tell_watcher();

  const FormHandlers& handlers_;
  UiHandOver& ui_;
  const std::function<void(int)> set_window_slider_;
  const std::vector<RemoteButton> buttons_;
  const std::vector<std::string> page_titles_;
  std::vector<std::function<void()>> clicks_;  // by button number; empty: no sound button
  std::function<void()> stop_click_;
  std::atomic<int> slider_{kRemoteSliderMax};
  std::mutex watcher_mutex_;  // held while the watcher is called
  RemoteBoardWatcher* watcher_ = nullptr;
};

}  // namespace sb
