#include "ui/decorations/banner.h"

#include <system_error>
#include <thread>

#include "assets/links_config.h"

namespace sb {

std::string banner_text() {
  // Each line must fit the label's width on one line: a wrapped first line
  // would push the second out of the frame's two rest positions.
  return std::string(" 青岚调音QQ：") + kChatAccount + "\r\n 专业声卡调试，内置外置均可";
}

int flip_banner_direction(std::atomic<std::int32_t>& direction) {
  std::int32_t old = direction.load();
  std::int32_t flipped = 0;
  do {
    flipped = (old & 1) ^ 1;
  } while (!direction.compare_exchange_weak(old, flipped));
  return flipped == 1 ? -1 : +1;
}

void banner_bob(BannerLabel& label, std::atomic<std::int32_t>& direction, const BannerWait& wait) {
  const int step = flip_banner_direction(direction);
  for (int i = 0; i < kBannerMoves; ++i) {
    if (wait) wait(kBannerMoveInterval);
    else std::this_thread::sleep_for(kBannerMoveInterval);
    label.nudge(step);
  }
}

bool start_detached_thread(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace sb
