// The bobbing contact banner: a two-line label twice as high as its frame,
// slid 20 pixels up or down by a short-lived thread on every clock tick so
// that the frame shows its first and second line in turn.
//
// Thread rules: banner_bob runs on its own detached thread; it touches only
// the process-wide direction (once, at its start) and the label through
// BannerLabel::nudge, which must be callable from any thread. Nothing waits
// for a run, so whatever a run touches must live until the process ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace sb {

// The banner label as the decorations see it.
class BannerLabel {
 public:
  virtual ~BannerLabel() = default;
  // UI thread.
  virtual void set_text(const std::string& utf8) = 0;
  // Any thread: moves the label vertically by dy pixels from wherever it is
  // when the move is carried out (never toward a fixed target).
  virtual void nudge(int dy) = 0;
};

// The banner's two lines, each beginning with a blank, joined by CR LF: the
// chat contact with its account number, then the tuning service.
std::string banner_text();

// A direction is which way the last run started moved: 1 upward, 0
// downward. It starts at 0; only banner runs touch it.

// Flips the direction (lowest bit, inverted) and returns the run's step:
// -1 (upward) for the new value 1, +1 (downward) for 0.
int flip_banner_direction(std::atomic<std::int32_t>& direction);

constexpr int kBannerMoves = 20;
constexpr std::chrono::milliseconds kBannerMoveInterval{50};

using BannerWait = std::function<void(std::chrono::milliseconds)>;

// One run: flip the direction, then 20 times wait 50 ms and nudge the label
// by the step. The step is fixed at the start, whatever later runs do.
void banner_bob(BannerLabel& label, std::atomic<std::int32_t>& direction,
                const BannerWait& wait = {});

// Starts `work` on a thread of its own that nobody keeps or joins; false when
// no thread could be started.
using BannerThreadStarter = std::function<bool(std::function<void()> work)>;
bool start_detached_thread(std::function<void()> work);

}  // namespace sb
