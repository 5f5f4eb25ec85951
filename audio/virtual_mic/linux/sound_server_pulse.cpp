// The sound server through libpulse: PulseAudio itself, or PipeWire through
// pipewire-pulse. libpulse's threaded main loop runs the connection on a
// thread of its own; a call sends its request under the loop's lock and
// sleeps until the loop thread signals the answer, the connection's end or
// the deadline, so a server that hangs holds the caller for the deadline at
// most. The connection is kept while it works and made again by the next
// call once it was lost; its subscription wakes the watcher on every change.
#include <pulse/pulseaudio.h>

#include <functional>
#include <type_traits>

#include "audio/virtual_mic/sound_server.h"

namespace sb {
namespace {

constexpr pa_usec_t kAnswerDeadline = 3 * PA_USEC_PER_SEC;
constexpr const char* kClientName = "青岚音效大师";

std::string text(const char* s) { return s != nullptr ? s : ""; }

// The loop's lock for a scope.
class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// What the callbacks of one request collect, and whether the last one came.
// The loop thread fills it and signals; the caller sleeps until `done`.
struct Waiter {
  pa_threaded_mainloop* loop = nullptr;
  bool done = false;
  void finish() {
    done = true;
    pa_threaded_mainloop_signal(loop, 0);
  }
};

template <class T>
struct Answer : Waiter {
  T value{};
};

// The callback of a list request: each entry `keep`s, the end of the list
// ends the answer.
template <class Entry, class Info, Entry (*keep)(const Info&)>
void on_entry(pa_context*, const Info* info, int end_of_list, void* data) {
  auto& answer = *static_cast<Answer<std::vector<Entry>>*>(data);
  if (end_of_list != 0) answer.finish();
  else if (info != nullptr) answer.value.push_back(keep(*info));
}

// The callback of a request answered once, with what `keep` makes of it.
template <class T, class Arg, T (*keep)(Arg)>
void on_answer(pa_context*, Arg argument, void* data) {
  auto& answer = *static_cast<Answer<T>*>(data);
  answer.value = keep(argument);
  answer.finish();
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

bool ended(pa_context_state_t state) {
  return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

class PulseSoundServer final : public SoundServer {
 public:
  PulseSoundServer() : loop_(pa_threaded_mainloop_new()) {
    if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }
  ~PulseSoundServer() override {
    if (loop_ == nullptr) return;
    {
      Locked locked(loop_);
      drop();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }

  Status reachable() override {
    if (loop_ == nullptr) return no_loop("connect to the sound server");
    Locked locked(loop_);
    return connect("connect to the sound server");
  }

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
    if (*unloaded != 0 || errno_now() == PA_ERR_NOENTITY) return Status::success();
    return refusal(what);
  }

  void watch(std::function<void()> changed) override {
    if (loop_ == nullptr) return;
    Locked locked(loop_);
    changed_ = std::move(changed);
  }

 private:
  static Status no_loop(const std::string& what) {
    return Status::failure(what, 0, "libpulse's main loop could not start");
  }

  // Under the loop's lock, as everything below.
  int errno_now() const { return context_ != nullptr ? pa_context_errno(context_) : 0; }

  // The server's reason for refusing `what`.
  Status refusal(const std::string& what) const {
    return Status::failure(what, 0, pa_strerror(errno_now()));
  }

  void tell() {
    if (changed_) changed_();
  }

  static void on_state(pa_context* context, void* data) {
    auto& self = *static_cast<PulseSoundServer*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    pa_threaded_mainloop_signal(self.loop_, 0);
    if (state == PA_CONTEXT_READY || ended(state)) self.tell();
  }

  static void on_event(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* data) {
    static_cast<PulseSoundServer*>(data)->tell();
  }

  static void on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    static_cast<Waiter*>(data)->finish();
  }

  // Sleeps until `done` or the deadline; false when the deadline passed.
  // The connection may end meanwhile, which wakes the sleep too.
  bool wait_for(const bool& done, const std::function<bool()>& also) {
    Waiter late{loop_};
    pa_time_event* timer =
        pa_context_rttime_new(context_, pa_rtclock_now() + kAnswerDeadline, on_deadline, &late);
    while (!done && !late.done && !also()) pa_threaded_mainloop_wait(loop_);
    if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return !late.done || done;
  }

  Status connect(const std::string& what) {
    if (context_ != nullptr) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) return Status::success();
      if (!ended(state)) {
        // A connection still being made (an earlier call gave up waiting):
        // wait for it once more.
        return await_connection(what);
      }
    }
    drop();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kClientName);
    if (context_ == nullptr) return Status::failure(what, 0, "out of memory");
    pa_context_set_state_callback(context_, on_state, this);
    pa_context_set_subscribe_callback(context_, on_event, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      Status failed = refusal(what);
      drop();
      return failed;
    }
    return await_connection(what);
  }

  Status await_connection(const std::string& what) {
    const bool never = false;
    const auto settled = [this] {
      const pa_context_state_t state = pa_context_get_state(context_);
      return state == PA_CONTEXT_READY || ended(state);
    };
    const bool answered = wait_for(never, settled);
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) {
      // Every change from now on wakes the watcher.
      const auto mask = static_cast<pa_subscription_mask_t>(
          PA_SUBSCRIPTION_MASK_MODULE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
          PA_SUBSCRIPTION_MASK_SERVER);
      if (pa_operation* subscribed = pa_context_subscribe(context_, mask, nullptr, nullptr))
        pa_operation_unref(subscribed);
      return Status::success();
    }
    if (!answered)
      return Status::failure(what, kServerDidNotAnswer, "the sound server did not answer in time");
    Status failed = refusal(what);
    drop();
    return failed;
  }

  // One request and its answer: `start` sends it with its callback's data,
  // the callbacks fill an Answer<T> until it is done.
  template <class T>
  Result<T> ask(const std::string& what, const std::function<pa_operation*(void*)>& start) {
    if (loop_ == nullptr) return no_loop(what);
    Locked locked(loop_);
    if (Status connected = connect(what); !connected.ok()) return connected;
    Answer<T> answer;
    answer.loop = loop_;
    pa_operation* operation = start(&answer);
    if (operation == nullptr) return refusal(what);
    const bool answered =
        wait_for(answer.done, [this] { return ended(pa_context_get_state(context_)); });
    if (!answer.done) {
      // The callback must not run into this frame once it is gone. The
      // connection stays: a server that only paused answers the next call.
      pa_operation_cancel(operation);
      pa_operation_unref(operation);
      if (!answered)
        return Status::failure(what, kServerDidNotAnswer,
                               "the sound server did not answer in time");
      return refusal(what);
    }
    pa_operation_unref(operation);
    return std::move(answer.value);
  }

  // A list request, each entry made into what `keep` returns.
  template <auto keep, class Info, class Entry = std::invoke_result_t<decltype(keep), const Info&>>
  Result<std::vector<Entry>> list(const std::string& what, ListRequest<Info> request) {
    return ask<std::vector<Entry>>(
        what, [&](void* answer) { return request(context_, on_entry<Entry, Info, keep>, answer); });
  }

  void drop() {
    if (context_ == nullptr) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }

  pa_threaded_mainloop* loop_;
  // Under the loop's lock:
  pa_context* context_ = nullptr;
  std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<SoundServer> make_sound_server() { return std::make_unique<PulseSoundServer>(); }

}  // namespace sb
