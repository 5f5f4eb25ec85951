// The virtual microphone's keeper on its own worker, while the test thread
// picks and the server changes under it (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "audio/virtual_mic/mic_keeper.h"
#include "tests/support/fake_sound_server.h"

namespace sb {
namespace {

using namespace std::chrono_literals;

// The reports as the UI thread would get them.
class Reports {
 public:
  void add(const MicReport& r) {
    {
      std::lock_guard locked(lock_);
      seen_.push_back(r);
    }
    changed_.notify_all();
  }
  // Waits for a report with `live`, past the ones seen so far.
  bool wait(bool live, std::chrono::milliseconds patience = 5s) {
    std::unique_lock locked(lock_);
    return changed_.wait_for(locked, patience, [&] {
      for (; read_ < seen_.size(); ++read_)
        if (seen_[read_].live == live) return ++read_, true;
      return false;
    });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<MicReport> seen_;
  std::size_t read_ = 0;
};

std::size_t modules(FakeSoundServer& server) {
  std::size_t n = 0;
  server.change([&](FakeSoundServer& s) { n = s.loaded.size(); });
  return n;
}

TEST(MicKeeperWorker, MakesRepairsAndTakesDownWhileTheServerChanges) {
  FakeSoundServer server;
  VirtualMic mic(server);
  Reports reports;
  MicKeeper keeper(
      mic, [](int) { return std::string(); }, [&](const MicReport& r) { reports.add(r); });
  keeper.start();
  ASSERT_TRUE(keeper.offered(2s));

  keeper.want(true);
  ASSERT_TRUE(reports.wait(true));
  EXPECT_EQ(modules(server), 5u);

  // The microphone goes: said at once; back: live again, by the server's
  // news alone.
  server.change([](FakeSoundServer& s) {
    s.unplug_source("headset_mic");
    s.server_defaults.default_source = "speakers.monitor";
  });
  ASSERT_TRUE(reports.wait(false));
  server.change([](FakeSoundServer& s) { s.source_list.push_back({"headset_mic", false}); });
  ASSERT_TRUE(reports.wait(true));

  // The server restarts: made again by the retries.
  server.change([](FakeSoundServer& s) {
    s.loaded.clear();
    s.up = false;
  });
  ASSERT_TRUE(reports.wait(false));
  server.change([](FakeSoundServer& s) { s.up = true; });
  ASSERT_TRUE(reports.wait(true));
  EXPECT_EQ(modules(server), 5u);

  keeper.want(false);
  for (auto until = std::chrono::steady_clock::now() + 5s;
       modules(server) != 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(modules(server), 0u);
  EXPECT_TRUE(keeper.settle(1s));
}

}  // namespace
}  // namespace sb
