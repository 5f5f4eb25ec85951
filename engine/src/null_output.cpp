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

 private:
  void run() {
    using clock = std::chrono::steady_clock;
    std::vector<float> block(2 * kOutputBlockFrames);
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kOutputBlockFrames) / rate_));
    auto next = clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      lock.unlock();
      renderer_.render(block.data(), kOutputBlockFrames);
      lock.lock();
      next += period;
      // After a long stall (suspend, overloaded machine) start afresh rather
      // than racing to catch up.
      if (clock::now() - next > std::chrono::milliseconds(200)) next = clock::now();
      wake_.wait_until(lock, next, [this] { return stopping_; });
    }
  }

  int rate_;
  Renderer& renderer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> start_null_output(int rate, Renderer& renderer) {
  return std::make_unique<NullOutput>(rate, renderer);
}

}  // namespace sb::engine
