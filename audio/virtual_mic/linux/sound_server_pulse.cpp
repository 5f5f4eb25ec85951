// The sound server through libpulse: PulseAudio itself, or PipeWire through
// pipewire-pulse. One connection, kept while it works and made again when it
// was lost; each call runs the client's own main loop until the answer is in
// or the deadline passes, so a server that hangs cannot hold the board.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <type_traits>

#include "audio/virtual_mic/sound_server.h"

namespace sb {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAnswerDeadline = std::chrono::seconds(3);
constexpr const char* kClientName = "青岚音效大师";

std::string text(const char* s) { return s != nullptr ? s : ""; }

// What the callbacks of one request collect, and whether the last one came.
template <class T>
struct Answer {
  T value{};
  bool done = false;
};

// The callback of a list request: each entry `keep`s, the end of the list
// ends the answer.
template <class Entry, class Info, Entry (*keep)(const Info&)>
void on_entry(pa_context*, const Info* info, int end_of_list, void* data) {
  auto& answer = *static_cast<Answer<std::vector<Entry>>*>(data);
  if (end_of_list != 0) answer.done = true;
  else if (info != nullptr) answer.value.push_back(keep(*info));
}

// The callback of a request answered once, with what `keep` makes of it.
template <class T, class Arg, T (*keep)(Arg)>
void on_answer(pa_context*, Arg argument, void* data) {
  auto& answer = *static_cast<Answer<T>*>(data);
  answer.value = keep(argument);
  answer.done = true;
}

template <class T>
T as_given(T value) {
  return value;
}

// The server's own facts; all empty when it sent none.
ServerDefaults server_defaults(const pa_server_info* info) {
  if (info == nullptr) return {};
  return {text(info->server_name), text(info->default_sink_name), text(info->default_source_name)};
}

SourceEntry source_entry(const pa_source_info& info) {
  return {text(info.name), info.monitor_of_sink != PA_INVALID_INDEX};
}

std::string sink_name(const pa_sink_info& info) { return text(info.name); }

LoadedModule loaded_module(const pa_module_info& info) {
  return {info.index, text(info.name), text(info.argument)};
}

// The shape of libpulse's list requests (sources, sinks, modules).
template <class Info>
using ListRequest = pa_operation* (*)(pa_context*, void (*)(pa_context*, const Info*, int, void*),
                                      void*);

class PulseSoundServer final : public SoundServer {
 public:
  ~PulseSoundServer() override { drop(); }

  Status reachable() override { return connect("connect to the sound server"); }

  Result<ServerDefaults> defaults() override {
    return ask<ServerDefaults>("ask the sound server's defaults", [this](void* answer) {
      return pa_context_get_server_info(
          context_, on_answer<ServerDefaults, const pa_server_info*, server_defaults>, answer);
    });
  }

  Result<std::vector<SourceEntry>> sources() override {
    return list<source_entry>("list the sources", pa_context_get_source_info_list);
  }

  Result<std::vector<std::string>> sinks() override {
    return list<sink_name>("list the sinks", pa_context_get_sink_info_list);
  }

  Result<std::vector<LoadedModule>> modules() override {
    return list<loaded_module>("list the modules", pa_context_get_module_info_list);
  }

  Result<std::uint32_t> load_module(const std::string& name, const std::string& argument) override {
    const std::string what = "load " + name;
    const auto index = ask<std::uint32_t>(what, [&](void* answer) {
      return pa_context_load_module(context_, name.c_str(), argument.c_str(),
                                    on_answer<std::uint32_t, std::uint32_t, as_given>, answer);
    });
    if (index.ok() && *index == PA_INVALID_INDEX) return refusal(what);
    return index;
  }

  Status unload_module(std::uint32_t index) override {
    const std::string what = "unload module " + std::to_string(index);
    const auto unloaded = ask<int>(what, [&](void* answer) {
      return pa_context_unload_module(context_, index, on_answer<int, int, as_given>, answer);
    });
    if (!unloaded.ok()) return unloaded.status();
    if (*unloaded != 0 || pa_context_errno(context_) == PA_ERR_NOENTITY) return Status::success();
    return refusal(what);
  }

 private:
  // The server's reason for refusing `what`.
  Status refusal(const std::string& what) {
    return Status::failure(what, 0, pa_strerror(pa_context_errno(context_)));
  }

  // Runs the main loop until `done` or the deadline. A context that fails,
  // or a server that does not answer in time, ends the connection.
  Status wait(const std::string& what, const std::function<bool()>& done,
              Clock::time_point deadline) {
    while (!done()) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        Status failed = refusal(what);
        drop();
        return failed;
      }
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) {
        drop();
        return Status::failure(what, 0, "the sound server did not answer in time");
      }
      const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
      if (pa_mainloop_prepare(loop_, static_cast<int>(usec)) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0) {
        drop();
        return Status::failure(what, 0, "the sound server's connection broke");
      }
    }
    return Status::success();
  }

  Status connect(const std::string& what) {
    if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY)
      return Status::success();
    drop();
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) return Status::failure(what, 0, "out of memory");
    context_ = pa_context_new(pa_mainloop_get_api(loop_), kClientName);
    if (context_ == nullptr ||
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      Status failed = context_ ? refusal(what) : Status::failure(what, 0, "out of memory");
      drop();
      return failed;
    }
    return wait(
        what, [this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; },
        Clock::now() + kAnswerDeadline);
  }

  // One request and its answer: `start` sends it with its callback's data,
  // the callbacks fill an Answer<T> until it is done.
  template <class T>
  Result<T> ask(const std::string& what, const std::function<pa_operation*(void*)>& start) {
    if (Status connected = connect(what); !connected.ok()) return connected;
    Answer<T> answer;
    pa_operation* operation = start(&answer);
    if (operation == nullptr) return refusal(what);
    const Status waited = wait(
        what, [&] { return answer.done; }, Clock::now() + kAnswerDeadline);
    // Ours to release also when the connection was dropped meanwhile (that
    // cancelled it).
    pa_operation_unref(operation);
    if (!waited.ok()) return waited;
    return std::move(answer.value);
  }

  // A list request, each entry made into what `keep` returns.
  template <auto keep, class Info, class Entry = std::invoke_result_t<decltype(keep), const Info&>>
  Result<std::vector<Entry>> list(const std::string& what, ListRequest<Info> request) {
    return ask<std::vector<Entry>>(
        what, [&](void* answer) { return request(context_, on_entry<Entry, Info, keep>, answer); });
  }

  void drop() {
    if (context_ != nullptr) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    if (loop_ != nullptr) {
      pa_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundServer> make_sound_server() { return std::make_unique<PulseSoundServer>(); }

}  // namespace sb
