// The single-instance seat on this platform's real backend, and the start's
// turn over a scripted seat.

#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/single_instance_win32.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/board_seat.h"
#include "tests/support/fake_single_instance.h"

namespace sb {
namespace {

using namespace std::chrono_literals;

// A name of this test only (socket paths are short: no test names in it),
// so that parallel runs never meet.
std::string unique_name() {
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  static int count = 0;
  return "sb-seat-" + std::to_string(pid) + "-" + std::to_string(++count);
}

// POSIX: a folder of the test's own; Windows: the session's namespace.
class SeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = unique_name();
#ifndef _WIN32
    folder_ = std::filesystem::temp_directory_path() / name_;
    std::filesystem::create_directories(folder_);
#endif
  }
  void TearDown() override {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  std::unique_ptr<SingleInstance> instance() {
    return platform_single_instance(name_, folder_.string());
  }

  // Waits for `done`, serving this thread's messages where knocks arrive
  // through them.
  static bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
#ifdef _WIN32
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
#endif
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  std::string name_;
  std::filesystem::path folder_;
};

TEST_F(SeatTest, OneHolderAtATimeAndTheSeatIsFreeAgainWhenGivenUp) {
  auto first = instance();
  auto seat = first->take_seat();
  ASSERT_NE(seat, nullptr);
  auto second = instance();
  EXPECT_EQ(second->take_seat(), nullptr);
  EXPECT_EQ(first->take_seat(), nullptr) << "a second take of the same process";
  seat.reset();
  EXPECT_NE(second->take_seat(), nullptr);
}

TEST_F(SeatTest, EachKnockReachesTheListeningHolderOnce) {
  auto seat = instance()->take_seat();
  ASSERT_NE(seat, nullptr);
  auto later = instance();
  EXPECT_FALSE(later->knock(50ms)) << "nobody listens yet";

  std::atomic<int> knocks{0};
  seat->listen([&] { ++knocks; });
  for (int n = 1; n <= 2; ++n) {
    ASSERT_TRUE(later->knock(2s));
    ASSERT_TRUE(wait_for([&] { return knocks.load() >= n; })) << "knock " << n;
  }
  EXPECT_EQ(knocks.load(), 2);
}

#ifndef _WIN32
// A holder killed outright leaves its lock file and its socket behind; the
// next start takes the seat and answers at the same names.
TEST_F(SeatTest, AKilledHoldersFilesNeverBlockTheNextStart) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto seat = instance()->take_seat();
    if (seat) seat->listen([] {});
    const char byte = seat ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = write(ready[1], &byte, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(instance()->take_seat(), nullptr) << "the child holds it";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  bool socket_left = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    socket_left |= entry.path().extension() == ".socket";
  ASSERT_TRUE(socket_left) << "the test needs the dead holder's socket file";

  auto seat = instance()->take_seat();
  ASSERT_NE(seat, nullptr);
  std::atomic<int> knocks{0};
  seat->listen([&] { ++knocks; });
  ASSERT_TRUE(instance()->knock(2s));
  EXPECT_TRUE(wait_for([&] { return knocks.load() == 1; }));
}
#endif

#ifdef _WIN32
// What each outcome of making the session's mutex means. Access denied is a
// holder run as administrator: the start knocks rather than running twice.
TEST_F(SeatTest, EachMutexOutcomeTakesTheSeatOrKnocks) {
  struct Case {
    const char* what;
    bool handle;
    DWORD error;
    bool seat;
  };
  const Case cases[] = {
      {"a new mutex", true, ERROR_SUCCESS, true},
      {"an existing one", true, ERROR_ALREADY_EXISTS, false},
      {"one made by an elevated holder", false, ERROR_ACCESS_DENIED, false},
      {"another object of the name: seatless", false, ERROR_INVALID_HANDLE, true},
  };
  for (const Case& c : cases) {
    // A real handle of our own stands for the mutex, to see it closed.
    HANDLE handle = c.handle ? CreateEventW(nullptr, FALSE, FALSE, nullptr) : nullptr;
    std::wstring asked;
    auto instance = win32::single_instance(std::wstring(name_.begin(), name_.end()),
                                           [&](const std::wstring& full) {
                                             asked = full;
                                             return win32::MutexResult{handle, c.error};
                                           });
    auto seat = instance->take_seat();
    EXPECT_EQ(seat != nullptr, c.seat) << c.what;
    EXPECT_EQ(asked.rfind(L"Local\\", 0), 0u) << c.what << ": the session's namespace";
    if (handle) {
      DWORD flags = 0;
      EXPECT_EQ(GetHandleInformation(handle, &flags) != FALSE, c.seat)
          << c.what << ": a seat keeps the handle, a taken one closes it";
    }
  }
}

// A start that may not open the mutex finds the holder and knocks through.
TEST_F(SeatTest, AStartDeniedTheMutexKnocksTheListeningHolder) {
  auto seat = instance()->take_seat();
  ASSERT_NE(seat, nullptr);
  std::atomic<int> knocks{0};
  seat->listen([&] { ++knocks; });
  auto denied =
      win32::single_instance(std::wstring(name_.begin(), name_.end()), [](const std::wstring&) {
        return win32::MutexResult{nullptr, ERROR_ACCESS_DENIED};
      });
  ASSERT_EQ(denied->take_seat(), nullptr);
  ASSERT_TRUE(denied->knock(2s));
  EXPECT_TRUE(wait_for([&] { return knocks.load() == 1; }));
}
#endif

TEST(StartTurn, FirstHandedOverOrUnanswered) {
  struct Case {
    const char* what;
    int free_from_take;
    bool holder_answers;
    StartTurn expected;
  };
  const Case cases[] = {
      {"the seat is free", 1, true, StartTurn::first},
      {"the holder answers", 0, true, StartTurn::handed_over},
      {"the holder never answers", 0, false, StartTurn::no_answer},
      {"the holder ends while we knock", 3, false, StartTurn::first},
  };
  for (const Case& c : cases) {
    test::FakeSingleInstance fake;
    fake.free_from_take = c.free_from_take;
    fake.holder_answers = c.holder_answers;
    const SeatTurn turn = take_turn(fake, 300ms);
    EXPECT_EQ(turn.turn, c.expected) << c.what;
    EXPECT_EQ(turn.seat != nullptr, c.expected == StartTurn::first) << c.what;
  }
}

}  // namespace
}  // namespace sb
