#include "audio/virtual_mic/mic_keeper.h"

#include <utility>

namespace sb {
namespace {

using namespace std::chrono_literals;

// How often a wanted microphone that is not live is tried again (a server
// that restarted tells nothing until the board connects again), and how
// often a live one is looked at besides the server's news.
constexpr auto kRetry = 500ms;
constexpr auto kLook = 5s;
// Up to about a second and a half for the engine to see an output the server
// just made (a busy machine's server tells its clients late).
constexpr int kNewOutputAttempts = 75;

}  // namespace

MicKeeper::MicKeeper(VirtualMic& mic, EngineMisses engine_misses, Report report)
    : mic_(mic), engine_misses_(std::move(engine_misses)), report_(std::move(report)) {}

MicKeeper::~MicKeeper() {
  {
    std::lock_guard locked(lock_);
    stopping_ = true;
  }
  woken_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void MicKeeper::start() {
  {
    std::lock_guard locked(lock_);
    started_ = true;
  }
  mic_.watch([this] { poke(); });
  worker_ = std::thread([this] { run(); });
}

void MicKeeper::run() {
  const bool reachable = mic_.offered();
  {
    std::lock_guard locked(lock_);
    reachable_ = reachable;
  }
  woken_.notify_all();
  for (;;) {
    step();
    std::unique_lock locked(lock_);
    // live_ is this thread's own.
    const auto pause = wanted_ && !live_ ? kRetry : kLook;
    woken_.wait_for(locked, pause, [this] { return poked_ || stopping_; });
    if (stopping_) return;
    poked_ = false;
  }
}

bool MicKeeper::offered(std::chrono::milliseconds patience) {
  std::unique_lock locked(lock_);
  if (!started_) {
    locked.unlock();
    return mic_.offered();
  }
  woken_.wait_for(locked, patience, [this] { return reachable_.has_value(); });
  return reachable_.value_or(false);
}

void MicKeeper::want(bool live) {
  {
    std::lock_guard locked(lock_);
    wanted_ = live;
    asked_ = live;
    take_down_ = !live;
    poked_ = true;
  }
  woken_.notify_all();
}

void MicKeeper::poke() {
  {
    std::lock_guard locked(lock_);
    poked_ = true;
  }
  woken_.notify_all();
}

bool MicKeeper::settle(std::chrono::milliseconds patience) { return pass_.try_lock_for(patience); }

void MicKeeper::tell(const MicReport& report, bool again) {
  if (!again && last_ == report) return;
  last_ = report;
  report_(report);
}

void MicKeeper::step() {
  // Only settle() holds it besides a pass, and for good: no more passes.
  std::unique_lock pass(pass_, std::try_to_lock);
  if (!pass.owns_lock()) return;
  bool wanted = false, asked = false, take_down = false;
  {
    std::lock_guard locked(lock_);
    wanted = wanted_;
    asked = std::exchange(asked_, false);
    take_down = std::exchange(take_down_, false);
  }
  if (!wanted) {
    live_ = false;
    cause_ = {};
    last_.reset();
    if (take_down && !mic_.close()) {
      // The server did not answer: asked again at the next pass.
      std::lock_guard locked(lock_);
      if (!wanted_) take_down_ = true;
    }
    return;
  }

  if (live_) {
    const auto gone = mic_.check();
    if (!gone) {
      tell({true, set_, {}}, asked);
      return;
    }
    // Said at once, so that the effects go to the default output while the
    // microphone is made again.
    live_ = false;
    cause_ = *gone;
    tell({false, 0, cause_}, false);
  }

  VirtualMic::Opening opening = mic_.open();
  // The first set this board plays into is a new device to it even when
  // taken over.
  if (opening.new_output || set_ == 0) ++set_;
  if (opening.refused) {
    // What took the live microphone away stays the news until it is back.
    tell({false, 0, cause_.line.empty() ? *opening.refused : cause_}, asked);
    return;
  }
  std::string missed = engine_misses_(opening.new_output ? kNewOutputAttempts : 1);
  if (!missed.empty() && opening.new_output) {
    // Just after start the engine's sound system may not listen for new
    // outputs yet and misses the news for good: make the output once more
    // (it is new: nobody records it yet).
    mic_.close();
    opening = mic_.open();
    if (opening.new_output) ++set_;
    if (!opening.refused) missed = engine_misses_(kNewOutputAttempts);
  }
  if (opening.refused || !missed.empty()) {
    // The set stays, carrying the host's voice; the next passes look again.
    tell({false, 0,
          opening.refused ? *opening.refused
                          : Notice{std::string("打不开青岚音效麦克风的输出，") + kEffectsOnDefault,
                                   std::string("the engine does not list ") +
                                       virtual_mic::kEffectsDescription + " (" + missed + ")"}},
         asked);
    return;
  }
  live_ = true;
  cause_ = {};
  tell({true, set_, {}}, asked);
}

}  // namespace sb
