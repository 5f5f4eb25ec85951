// MicKeeper: keeps the board's virtual microphone the way the device list's
// pick wants it, on a worker thread of its own, so that no wait for the
// sound server ever lands on the UI thread.
//
// While the microphone is wanted the worker makes it (or takes over the one
// a board before left), then watches the server: a part that goes (the
// host's microphone unplugged, the server restarted) is reported at once and
// made again as soon as the server and the part are back (a retry every
// half second while it is not live, and at every change the server tells).
// When it is no longer wanted the worker takes it down. Nothing else takes
// it down: it outlives the board, carrying the host's voice.
//
// Every change of what the board should play into comes back through
// `report`, on the worker: the caller hands it to the UI thread, which opens
// the engine on the microphone's output or on the default output.
//
// Thread rules: want() and settle() from any thread; offered() and start()
// on the UI thread, at start; step() on the worker only (or, when start()
// never ran, on the test's one thread). `report` and the engine look-up run
// on the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/virtual_mic/virtual_mic.h"

namespace sb {

struct MicReport {
  bool live = false;      // whole, and the engine lists its output
  std::uint64_t set = 0;  // live: which making of the effects output it is; a
                          // new one is a new device for the engine
  Notice why;             // not live: why, for the notice line
  bool operator==(const MicReport&) const = default;
};

class MicKeeper {
 public:
  // Whether the engine lists the microphone's output, asking up to
  // `attempts` times (a sink the server just made reaches the engine a
  // moment later): empty when it does, else what it lists instead.
  using EngineMisses = std::function<std::string(int attempts)>;
  using Report = std::function<void(const MicReport&)>;

  MicKeeper(VirtualMic& mic, EngineMisses engine_misses, Report report);
  ~MicKeeper();
  MicKeeper(const MicKeeper&) = delete;
  MicKeeper& operator=(const MicKeeper&) = delete;
  // The program's keeper is never destroyed (the worker runs until the
  // process ends); a test's ends its worker here.

  // Starts the worker. Once.
  void start();
  // Whether the sound server answered the worker's first look, waiting for
  // it `patience` at most (without a worker: asks on this thread).
  bool offered(std::chrono::milliseconds patience);
  // true: the microphone is to be live; a report follows even when nothing
  // changed (a pick of the entry always gets an answer). false: it is to be
  // taken down. Returns at once.
  void want(bool live);
  // For the process's end: waits up to `patience` for a pass in progress to
  // finish and keeps any later one from starting, so that the end never
  // cuts a set in half. False when the pass did not finish in time.
  bool settle(std::chrono::milliseconds patience);

  // One pass: acts on what is wanted and what the server has now.
  void step();

 private:
  void run();
  void tell(const MicReport& report, bool again);
  void poke();

  VirtualMic& mic_;
  const EngineMisses engine_misses_;
  const Report report_;

  std::mutex lock_;  // guards what follows up to the worker's own state
  std::condition_variable woken_;
  bool wanted_ = false;
  bool asked_ = false;      // a want(true) not answered yet
  bool take_down_ = false;  // a want(false) not carried out yet
  bool poked_ = false;
  std::optional<bool> reachable_;  // the worker's first look
  bool started_ = false;
  bool stopping_ = false;

  std::timed_mutex pass_;  // held by a pass; held for good once settled
  std::thread worker_;

  // The worker's own (a pass holds pass_):
  bool live_ = false;
  std::uint64_t set_ = 0;
  Notice cause_;  // why the live microphone went, until it is live again
  std::optional<MicReport> last_;
};

}  // namespace sb
