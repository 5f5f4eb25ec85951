// The fatal-error text and the end of the process it leads to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/fatal_error.h"

namespace sb {
namespace {

TEST(FatalErrorText, BuildsHeaderCodeAndMessage) {
  struct Case {
    int code;
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {0, "载入启动窗口失败", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
      {6, "调用DLL命令后发现堆栈错误",
       "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n"},
      {-7, "", "运行时出错!\r\n\r\n错误代码：-7\r\n\r\n"},
      {0, "", "运行时出错!\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fatal_error_text(c.code, c.message), c.expected) << "code " << c.code;
  }
}

// Records that it was shown by writing a marker on stderr, the only thing a
// death test can see from the dying process.
class MarkerBox final : public FatalBox {
 public:
  void show(const std::string& text) override {
    std::fprintf(stderr, "[box shown %zu bytes]", text.size());
    std::fflush(stderr);
  }
};

TEST(ReportFatalErrorDeathTest, PrintsShowsAndEndsWithMinusOne) {
  EXPECT_EXIT(
      {
        static MarkerBox box;
        install_fatal_box(&box);
        report_fatal_error(0, "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_Init”");
      },
      testing::ExitedWithCode(kFatalExitStatus),
      "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_Init”\r\n"
      "\\[box shown");
}

TEST(ReportFatalErrorDeathTest, WithoutABoxTheTextGoesToStderrOnly) {
  EXPECT_EXIT(
      {
        install_fatal_box(nullptr);
        report_fatal_error(6, "调用DLL命令后发现堆栈错误");
      },
      testing::ExitedWithCode(kFatalExitStatus),
      "错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误");
}

// Reports racing on two threads: one box, then the end of the process.
class SlowMarkerBox final : public FatalBox {
 public:
  void show(const std::string&) override {
    std::fprintf(stderr, "[box shown]");
    std::fflush(stderr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

TEST(ReportFatalErrorDeathTest, RacingReportsShowOneBoxAndEndTheProcess) {
  EXPECT_EXIT(
      {
        static SlowMarkerBox box;
        install_fatal_box(&box);
        std::thread a([] { report_fatal_error(0, "a"); });
        std::thread b([] { report_fatal_error(0, "b"); });
        a.join();
        b.join();
        std::fprintf(stderr, "[main ran on]");
        std::_Exit(0);
      },
      testing::ExitedWithCode(kFatalExitStatus),
      // One box and nothing after it (a matcher: Windows' death tests know
      // only simple regular expressions).
      testing::Truly([](const std::string& err) {
        const auto at = err.find("[box shown]");
        return at != std::string::npos && err.find('[') == at &&
               err.find('[', at + 1) == std::string::npos;
      }));
}

}  // namespace
}  // namespace sb
