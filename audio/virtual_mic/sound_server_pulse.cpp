// The sound server through libpulse: PulseAudio itself, or PipeWire through
// pipewire-pulse. One connection, kept while it works and made again when it
// was lost; each call runs the client's own main loop until the answer is in
// or the deadline passes, so a server that hangs cannot hold the board.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>

#include "audio/virtual_mic/sound_server.h"

namespace sb {
namespace {

using Clock = std::chrono::steady_clock;
// Counted separately for connecting and for the answer, so a call that must first connect can take
// about twice this long.
constexpr auto kAnswerDeadline = std::chrono::seconds(3);
constexpr const char* kClientName = "青岚音效大师";

class PulseSoundServer final : public SoundServer {
 public:
  ~PulseSoundServer() override { drop(); }

  bool reachable(std::string& why) override { return connect(why); }

  std::optional<ServerDefaults> defaults(std::string& why) override {
    // The pattern of the calls below: the answer lives on this stack frame, and the callback fills
    // it through the data pointer. That holds because run returns only once done is set or the
    // connection has been dropped, which cancels the callback; a late answer would otherwise write
    // into a dead frame.
    struct Answer {
      ServerDefaults value;
      bool done = false;
    } answer;
    const auto got = run(
        [&] {
          return pa_context_get_server_info(
              context_,
              [](pa_context*, const pa_server_info* info, void* data) {
                auto& a = *static_cast<Answer*>(data);
                if (info != nullptr) {
                  // libpulse may leave a name null, and a std::string must not be built from null.
                  // The text is copied because info is valid only during the callback.
                  a.value.server_name = info->server_name ? info->server_name : "";
                  a.value.default_sink = info->default_sink_name ? info->default_sink_name : "";
                  a.value.default_source =
                      info->default_source_name ? info->default_source_name : "";
                }
                a.done = true;
              },
              &answer);
        },
        [&] { return answer.done; }, why);
    if (!got) return std::nullopt;
    return answer.value;
  }

  std::optional<std::vector<SourceEntry>> sources(std::string& why) override {
    struct Answer {
      std::vector<SourceEntry> value;
      bool done = false;
    } answer;
    const auto got = run(
        [&] {
          return pa_context_get_source_info_list(
              context_,
              [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto& a = *static_cast<Answer*>(data);
                // List callbacks run once per entry with eol at 0, then once more with eol nonzero
                // and no entry. Only that last call completes the answer.
                if (eol != 0) {
                  a.done = true;
                } else if (info != nullptr) {
                  // A source that is no sink's monitor has PA_INVALID_INDEX here, so the
                  // comparison is false for a real capture device.
                  a.value.push_back(
                      {info->name ? info->name : "", info->monitor_of_sink != PA_INVALID_INDEX});
                }
              },
              &answer);
        },
        [&] { return answer.done; }, why);
    if (!got) return std::nullopt;
    return answer.value;
  }

  std::optional<std::vector<std::string>> sinks(std::string& why) override {
    struct Answer {
      std::vector<std::string> value;
      bool done = false;
    } answer;
    const auto got = run(
        [&] {
          return pa_context_get_sink_info_list(
              context_,
              [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto& a = *static_cast<Answer*>(data);
                // The end marker comes without an entry, so it must be told apart before info is
                // read.
                if (eol != 0) a.done = true;
                else if (info != nullptr) a.value.emplace_back(info->name ? info->name : "");
              },
              &answer);
        },
        [&] { return answer.done; }, why);
    if (!got) return std::nullopt;
    return answer.value;
  }

  std::optional<std::vector<LoadedModule>> modules(std::string& why) override {
    struct Answer {
      std::vector<LoadedModule> value;
      bool done = false;
    } answer;
    const auto got = run(
        [&] {
          return pa_context_get_module_info_list(
              context_,
              [](pa_context*, const pa_module_info* info, int eol, void* data) {
                auto& a = *static_cast<Answer*>(data);
                if (eol != 0) a.done = true;
                else if (info != nullptr)
                  a.value.push_back({info->index, info->name ? info->name : "",
                                     info->argument ? info->argument : ""});
              },
              &answer);
        },
        [&] { return answer.done; }, why);
    if (!got) return std::nullopt;
    return answer.value;
  }

  std::optional<std::uint32_t> load_module(const std::string& name, const std::string& argument,
                                           std::string& why) override {
    struct Answer {
      // Starts as the failure value, so that only an index delivered by the callback can count as
      // success.
      std::uint32_t index = PA_INVALID_INDEX;
      bool done = false;
    } answer;
    const auto got = run(
        [&] {
          return pa_context_load_module(
              context_, name.c_str(), argument.c_str(),
              [](pa_context*, std::uint32_t index, void* data) {
                auto& a = *static_cast<Answer*>(data);
                a.index = index;
                a.done = true;
              },
              &answer);
        },
        [&] { return answer.done; }, why);
    if (!got) return std::nullopt;
    // The server answered but refused: libpulse reports that through the same callback with an
    // invalid index. The connection is still up, so its error code can be read and later calls can
    // reuse it.
    if (answer.index == PA_INVALID_INDEX) {
      why = pa_strerror(pa_context_errno(context_));
      return std::nullopt;
    }
    return answer.index;
  }

  bool unload_module(std::uint32_t index, std::string& why) override {
    struct Answer {
      bool success = false;
      bool done = false;
    } answer;
    const auto got = run(
        [&] {
          return pa_context_unload_module(
              context_, index,
              [](pa_context*, int success, void* data) {
                auto& a = *static_cast<Answer*>(data);
                a.success = success != 0;
                a.done = true;
              },
              &answer);
        },
        [&] { return answer.done; }, why);
    if (!got) return false;
    // Only a refusal by the server needs its reason fetched here; when run fails it has already
    // filled why.
    if (!answer.success) why = pa_strerror(pa_context_errno(context_));
    return answer.success;
  }

 private:
  // Runs the main loop until `done` or the deadline. A context that fails,
  // or a server that does not answer in time, ends the connection.
  bool wait(const std::function<bool()>& done, Clock::time_point deadline, std::string& why) {
    // The answer is tested before the state and the clock, so one that has arrived counts even if
    // the connection failed or the time ran out in the same pass.
    while (!done()) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        // The reason has to be read before drop, which releases the context it comes from.
        why = pa_strerror(pa_context_errno(context_));
        drop();
        return false;
      }
      // Measured against a fixed end point, so unrelated events that wake the loop do not extend
      // the wait.
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) {
        why = "the sound server did not answer in time";
        drop();
        return false;
      }
      const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
      // One turn of the loop, in the order libpulse requires; callbacks run inside dispatch. The
      // timeout is in microseconds, at most 3,000,000 here, which fits an int.
      if (pa_mainloop_prepare(loop_, static_cast<int>(usec)) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0) {
        why = "the sound server's connection broke";
        drop();
        return false;
      }
    }
    return true;
  }

  bool connect(std::string& why) {
    // Any state other than ready, a failed or half-made connection included, is torn down and
    // built anew.
    if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    drop();
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) {
      why = "out of memory";
      return false;
    }
    context_ = pa_context_new(pa_mainloop_get_api(loop_), kClientName);
    if (context_ == nullptr ||
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      why = context_ ? pa_strerror(pa_context_errno(context_)) : "out of memory";
      drop();
      return false;
    }
    // Connecting only begins above; the context becomes ready while wait turns the loop. On
    // failure wait has already dropped both handles.
    return wait([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; },
                Clock::now() + kAnswerDeadline, why);
  }

  // The common path of the requests: connect, start, wait, release. The request comes as a
  // callable because context_ may be replaced by connect, so it must not be read earlier.
  template <class Start>
  bool run(Start start, const std::function<bool()>& done, std::string& why) {
    if (!connect(why)) return false;
    pa_operation* operation = start();
    // The request could not even be sent, so no callback is pending and there is nothing to wait
    // for or release.
    if (operation == nullptr) {
      why = pa_strerror(pa_context_errno(context_));
      return false;
    }
    const bool ok = wait(done, Clock::now() + kAnswerDeadline, why);
    // Ours to release also when the connection was dropped meanwhile (that
    // cancelled it).
    pa_operation_unref(operation);
    return ok;
  }

  // Leaves both pointers null, so it may be called again, from the destructor too, and the next
  // connect starts afresh.
  void drop() {
    if (context_ != nullptr) {
      // The context goes before the loop, because it was built on the loop's API and still uses it
      // while disconnecting.
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    if (loop_ != nullptr) {
      pa_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }

  // Set and cleared together: between calls either both are null or both are live.
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundServer> make_sound_server() { return std::make_unique<PulseSoundServer>(); }

}  // namespace sb
