// OutputWatch: follows the engine's outputs while the board runs. A thread
// of its own takes a listing about once a period and hands it on whenever it
// differs from the one before (the first one always), so that the device
// list can follow outputs that come and go.
//
// The engine's listing may wait for the sound server (a stalled server holds
// it for a quarter of a second), which is why it is taken here and never on
// the UI thread.
//
// Thread rules: made and destroyed on one thread; `take` and `changed` run
// on the watch's thread (`changed` hands the listing to the UI thread).
// Destroying it stops the thread and waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sb {

// One device of the engine's listing: its number now, name and flags
// (SB_ENGINE_DEVICE_*).
struct ListedOutput {
  std::int32_t number = 0;
  std::string name;
  std::uint32_t flags = 0;
  bool operator==(const ListedOutput&) const = default;
};

// A listing of devices 1 to 128 and the pick it was taken after (the
// selector counts its picks: a listing taken before the latest pick is
// stale).
struct OutputListing {
  std::uint64_t generation = 0;
  std::vector<ListedOutput> outputs;
  bool operator==(const OutputListing&) const = default;
};

class OutputWatch {
 public:
  OutputWatch(std::function<OutputListing()> take, std::function<void(OutputListing)> changed,
              std::chrono::milliseconds period);
  OutputWatch(const OutputWatch&) = delete;
  OutputWatch& operator=(const OutputWatch&) = delete;
  ~OutputWatch();

 private:
  void run();

  const std::function<OutputListing()> take_;
  const std::function<void(OutputListing)> changed_;
  const std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable stop_asked_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is made
};

}  // namespace sb
