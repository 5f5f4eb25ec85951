#include "app/fatal_error.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "app/raw_stderr.h"

namespace sb {
namespace {

// The two process-wide values the board keeps outside its Board, on purpose:
// a fatal error may be reported from any thread (an engine call on a hotkey
// thread), before the Board exists (the window cannot load, Qt cannot open a
// display) and while it is being made (the engine cannot be bound), so the
// path cannot reach its box through an object. Both are atomics, written
// once each: the box by run_board, the flag by the first report.
std::atomic<FatalBox*> g_box{nullptr};
std::atomic<bool> g_reported{false};

}  // namespace

std::string fatal_error_text(int code, std::string_view message) {
  std::string text = "运行时出错!\r\n\r\n";
  if (code != 0) {
    text += "错误代码：";
    text += std::to_string(code);
    text += "\r\n\r\n";
  }
  if (!message.empty()) {
    text += "错误信息：";
    text += message;
    text += "\r\n";
  }
  return text;
}

void FatalBox::wait_for_end() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void install_fatal_box(FatalBox* box) { g_box.store(box); }

// -1: all 32 bits set on Windows, 255 as Linux keeps only the low byte.
void end_process_after_fatal_error() { std::_Exit(-1); }

void report_fatal_error(int code, std::string_view message) {
  const std::string text = fatal_error_text(code, message);
  write_raw_stderr(text);
  FatalBox* box = g_box.load();
  if (g_reported.exchange(true)) {
    // Another report is on screen; the process ends when it is dismissed.
    // Waiting keeps this caller from running on past a fatal error.
    if (box) box->wait_for_end();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (box) box->show(text);
  end_process_after_fatal_error();
}

}  // namespace sb
