#include "ui/decorations/decoration_clock.h"

#include <cstdio>

namespace sb {

void init_decorations(ClockPorts& ports) {
  ports.box4.set_picture(slide_ring_4()[0]);
  ports.box6.set_picture(slide_ring_6()[0]);
  ports.box5.set_picture(slide_ring_5()[0]);
  ports.clock.set_period(kSlideshowPeriodMs);
  ports.banner->set_text(banner_text());
}

void on_slideshow_tick(ClockPorts& ports, const BannerThreadStarter& start_thread) {
  // A run that cannot start leaves the direction as it is: only a run flips it.
  if (!start_thread([banner = ports.banner, direction = ports.banner_direction,
                     wait = ports.banner_wait] { banner_bob(*banner, *direction, wait); }))
    std::fputs("banner: no thread could be started for this tick's run\n", stderr);
  advance_slide(ports.box4, slide_ring_4());
  advance_slide(ports.box5, slide_ring_5());
  advance_slide(ports.box6, slide_ring_6());
}

}  // namespace sb
