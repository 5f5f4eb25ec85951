// What the form's clock (时钟1) drives: set up once at window creation, then
// on every tick a banner run and one step of each slideshow box.
//
// Thread rules: both functions run on the UI thread; the banner run they
// start runs on its own thread (see banner.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ui/decorations/banner.h"
#include "ui/decorations/slideshow.h"

namespace sb {

// The clock as the decorations see it: a period above 0 starts it.
class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
  virtual void set_period(int ms) = 0;
};

constexpr int kSlideshowPeriodMs = 2500;

struct ClockPorts {
  PictureSlot& box4;  // 图片框4
  PictureSlot& box5;  // 图片框5
  PictureSlot& box6;  // 图片框6
  PeriodicTimer& clock;
  // Shared with the banner runs, which may outlive the tick that started them.
  std::shared_ptr<BannerLabel> banner;
  // How a banner run waits between moves; empty sleeps for real.
  BannerWait banner_wait = {};
  // Which way the last run moved (banner.h), shared with the runs like the
  // label.
  std::shared_ptr<std::atomic<std::int32_t>> banner_direction =
      std::make_shared<std::atomic<std::int32_t>>(0);
};

// First pictures (图片框4, then 6, then 5), the clock's 2,500 ms period, the
// banner text.
void init_decorations(ClockPorts& ports);

// Starts a banner run (whether it started is not looked at), then advances
// 图片框4, 5 and 6 in that order.
void on_slideshow_tick(ClockPorts& ports,
                       const BannerThreadStarter& start_thread = start_detached_thread);

}  // namespace sb
