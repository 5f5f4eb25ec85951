/*
 * Stands in for a sound device: a thread calls the renderer block by block in real time and
 * discards the samples. When a block reports nothing playing, the thread rests until wake() or the
 * destructor rouses it. Both signal through flags guarded by the mutex, which is not held while a
 * block renders.
 */
#include "null_output.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace sb::engine {
namespace {

class NullOutput final : public Output {
 public:
  NullOutput(int rate, Renderer& renderer) : rate_(rate), renderer_(renderer) {
    thread_ = std::thread([this] { run(); });
  }
  ~NullOutput() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void wake() noexcept override {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }

 private:
  void run() {
    using clock = std::chrono::steady_clock;
    std::vector<float> block(2 * kOutputBlockFrames);
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kOutputBlockFrames) / rate_));
    auto next = clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // Cleared before the block, not after: a wake() during render() then stays set, and the wait
      // below returns at once.
      woken_ = false;
      lock.unlock();
      const bool busy = renderer_.render(block.data(), kOutputBlockFrames);
      lock.lock();
      if (!busy) {
        // Nothing plays: rest without waking until something is started.
        wake_.wait(lock, [this] { return stopping_ || woken_; });
        next = clock::now();
        continue;
      }
      // Counted from the last due time rather than from now, so that rendering time does not add
      // up to a drift.
      next += period;
      // After a long stall (suspend, overloaded machine) start afresh rather
      // than racing to catch up.
      if (clock::now() - next > std::chrono::milliseconds(200)) next = clock::now();
      // Only stopping cuts this pause short; a wake() does not bring the next block forward.
      wake_.wait_until(lock, next, [this] { return stopping_; });
    }
  }

  int rate_;
  Renderer& renderer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool woken_ = false;  // a wake since the last block began
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> start_null_output(int rate, Renderer& renderer) {
  return std::make_unique<NullOutput>(rate, renderer);
}

}  // namespace sb::engine
