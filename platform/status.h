// Status: what came of a write or a load. Shaped like HotkeyStatus{source,
// reach, why}: what was tried, the system's error code, and why it failed in
// words. A default Status is a success.
//
// The error rule of the board: a step that can fail returns a Status; the
// caller either acts on it, or (where the board is meant to stay silent)
// passes message() to stderr and carries on. Nothing is dropped unread.
// Thread rules: a plain value.
#pragma once

#include <string>
#include <utility>

namespace sb {

struct Status {
  std::string what;  // what was tried: "write /path/配置.ini"; empty on success
  int code = 0;      // the system's error code (errno, GetLastError); 0 when it gave none
  std::string why;   // the reason in words; empty on success

  bool ok() const { return why.empty(); }

  // "<what>: <why> (error <code>)", or "" for a success.
  std::string message() const {
    if (ok()) return {};
    std::string text = what.empty() ? why : what + ": " + why;
    if (code != 0) text += " (error " + std::to_string(code) + ")";
    return text;
  }

  static Status success() { return {}; }
  // A failure the system reported with `code`; `why` is its own text for it.
  static Status failure(std::string what, int code, std::string why) {
    if (why.empty()) why = "failed";
    return {std::move(what), code, std::move(why)};
  }
};

// The system's own words for its error `code` (errno on Linux, GetLastError
// on Windows), in UTF-8. One backend per platform (platform_*.cpp).
std::string system_error_text(int code);

// A failure of `what` with the system's error `code` and its words.
inline Status system_failure(std::string what, int code) {
  return Status::failure(std::move(what), code, system_error_text(code));
}

}  // namespace sb
