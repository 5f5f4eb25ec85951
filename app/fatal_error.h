// The fatal-error path: the one way the program gives up.
//
// report_fatal_error builds the box text, prints it on stderr, shows it in a
// modal box (through the installed FatalBox) and ends the process with exit
// status -1 (255 as Linux reports it, 0xFFFFFFFF on Windows). The exit
// clean-up does not run on this path. It may be called from any thread, any
// number of times: the first report is the one shown, later callers wait for
// the process to end.
#pragma once

#include <string>
#include <string_view>

namespace sb {

// "运行时出错!" CR LF CR LF, then "错误代码：<code>" CR LF CR LF when code != 0,
// then "错误信息：<message>" CR LF when the message is not empty.
std::string fatal_error_text(int code, std::string_view message);

// Title of the fatal-error box.
inline constexpr std::string_view kFatalErrorTitle = "错误";
// Exit status of the fatal path (-1 as the system reports it).
#ifdef _WIN32
inline constexpr int kFatalExitStatus = -1;
#else
inline constexpr int kFatalExitStatus = 255;
#endif

// Shows the fatal text to the user. show() is called at most once per
// process, on the thread that reported; it returns when the user has
// dismissed the box (or at once when it cannot show one). A backend may
// end the process itself with end_process_after_fatal_error().
class FatalBox {
 public:
  virtual ~FatalBox() = default;
  virtual void show(const std::string& text) = 0;
  // Called instead of show() on a thread that reports while another
  // report is being shown; must not return. The default sleeps forever.
  [[noreturn]] virtual void wait_for_end();
};

// The box used from now on; nullptr (the start) means stderr only. The box
// must live until the process ends.
void install_fatal_box(FatalBox* box);

[[noreturn]] void report_fatal_error(int code, std::string_view message);

// Ends the process at once with kFatalExitStatus, running no destructors.
[[noreturn]] void end_process_after_fatal_error();

}  // namespace sb
