// FakeRemoteBoard: a board for the remote's tests. Three pages of buttons
// like the real one (按钮41 missing from page 2, as a button without a clip
// would be), a slider, and a record of what was asked. FakeRandom: a random
// source that counts, or fails when told to.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "remote/random_source.h"
#include "remote/remote_board.h"

namespace sb {

class FakeRemoteBoard : public RemoteBoard {
 public:
  std::vector<RemoteButton> buttons() override {
    std::vector<RemoteButton> all;
    for (int n = 1; n <= 90; ++n) {
      if (n == 41) continue;
      all.push_back({n, (n - 1) / 30 + 1, "按钮" + std::to_string(n) + (n == 1 ? "\"F5\"" : "")});
    }
    return all;
  }
  std::vector<std::string> page_titles() override { return {"主播常用", "主持常用", "更多音效"}; }
  bool play_button(int number) override {
    if (number < 1 || number > 90 || number == 41) return false;
    std::lock_guard lock(mutex_);
    played_.push_back(number);
    return true;
  }
  void stop() override {
    std::lock_guard lock(mutex_);
    ++stops_;
  }
  int slider_position() override {
    std::lock_guard lock(mutex_);
    return slider_;
  }
  void set_slider_position(int position) override {
    RemoteBoardWatcher* watcher = nullptr;
    {
      std::lock_guard lock(mutex_);
      slider_ = position;
      watcher = watcher_;
    }
    if (watcher) watcher->board_changed();
  }
  void watch(RemoteBoardWatcher* watcher) override {
    std::lock_guard lock(mutex_);
    watcher_ = watcher;
  }

  std::vector<int> played() {
    std::lock_guard lock(mutex_);
    return played_;
  }
  int stops() {
    std::lock_guard lock(mutex_);
    return stops_;
  }

 private:
  std::mutex mutex_;
  std::vector<int> played_;
  int stops_ = 0;
  int slider_ = 50;
  RemoteBoardWatcher* watcher_ = nullptr;
};

class FakeRandom : public RandomSource {
 public:
  Status fill(std::span<unsigned char> bytes) override {
    if (fail) return Status::failure("read the system's random source", 38, "not here");
    for (unsigned char& b : bytes) b = next++;
    return Status::success();
  }
  bool fail = false;
  unsigned char next = 0;
};

}  // namespace sb
