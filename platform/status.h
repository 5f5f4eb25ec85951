// Status: what came of a step that can fail. Shaped like HotkeyStatus{source,
// reach, why}: what was tried, the system's error code, and why it failed in
// words. A default Status is a success. Result<T>: a value, or the Status
// that says why there is none.
//
// The error rule of the board: a step that can fail returns a Status (or a
// Result when it also gives a value); the caller either acts on it, or
// (where the board is meant to stay silent) passes message() to stderr and
// carries on. Nothing is dropped unread.
// Thread rules: plain values.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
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

// What a Result<T> takes as its value: anything a T is made from, except a
// Status (that is a failure) and the Result itself (that is a copy).
template <typename U, typename T, typename Self>
concept value_of_result =
    std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Status> &&
    !std::is_same_v<std::remove_cvref_t<U>, Self>;

// A value, or the failure that stands in its place (the shape of abseil's
// StatusOr). Built from a T (or anything a T is made from) or from a failing
// Status; value() and * only when ok().
template <typename T>
class [[nodiscard]] Result {
 public:
  template <value_of_result<T, Result<T>> U = T>
  Result(U&& value) : value_(std::in_place, std::forward<U>(value)) {}
  // A success here would be a result without a value: it reads as a failure.
  Result(Status failure) : status_(std::move(failure)) {
    if (status_.ok()) status_ = Status::failure("", 0, "no value was given");
  }

  bool ok() const { return value_.has_value(); }
  // Success when ok(); else why there is no value.
  const Status& status() const { return status_; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

// The system's own words for its error `code` (errno on Linux, GetLastError
// on Windows), in UTF-8. One backend per platform (platform_*.cpp).
std::string system_error_text(int code);

// A failure of `what` with the system's error `code` and its words.
inline Status system_failure(std::string what, int code) {
  return Status::failure(std::move(what), code, system_error_text(code));
}

}  // namespace sb
