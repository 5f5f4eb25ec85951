// The seam between the engine and the sound system: outputs that pull mixed
// audio from a Renderer on a thread of their own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sb::engine {

// Fills `frames` frames of interleaved float stereo. Called on the output's
// thread only; never waits for another thread. Returns false when the block
// is silence and nothing waits to play: the output may then rest until it is
// woken.
class Renderer {
 public:
  virtual bool render(float* out, int frames) noexcept = 0;

 protected:
  ~Renderer() = default;
};

// An open output. Destroying it stops it: once the destructor returns, the
// Renderer is never called again.
class Output {
 public:
  virtual ~Output() = default;
  // Something is about to play: pull again soon if resting. Never blocks
  // for long; callable from any thread.
  virtual void wake() noexcept {}
};

// Which output to open. A named output is known by its stable name and its
// place among the outputs that share it (two identical headsets have one
// name), so the second of two twins opens the second.
struct OutputChoice {
  enum class Kind { null, system_default, named };
  Kind kind = Kind::system_default;
  std::string name;    // for Kind::named
  int occurrence = 0;  // for Kind::named: 0 = the first output so named
};

// A listed name without the number SDL adds when it lists a second output of
// a name it has seen ("Headset (2)": a twin, or an output that went away and
// came back): what stays the same while outputs come and go. SDL starts its
// numbers at 2, so a " (1)" belongs to the name itself.
inline std::string stable_name(const std::string& listed) {
  const std::size_t open = listed.rfind(" (");
  if (open == std::string::npos || listed.size() < open + 4 || listed.back() != ')') return listed;
  const std::string number = listed.substr(open + 2, listed.size() - open - 3);
  if (number.find_first_not_of("0123456789") != std::string::npos || number == "1" ||
      number[0] == '0') {
    return listed;
  }
  return listed.substr(0, open);
}

// Where a named choice is in a fresh listing: the occurrence-th output of
// that name. Nullopt when it is gone.
inline std::optional<std::size_t> find_output(const std::vector<std::string>& listing,
                                              const OutputChoice& choice) {
  int seen = 0;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (listing[i] == choice.name && seen++ == choice.occurrence) return i;
  }
  return std::nullopt;
}

// One sound system. The engine calls it under its own device lock, so an
// implementation sees one call at a time.
class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  // The named outputs in the system's order, by stable names (twins share
  // one); nullopt when the sound system can't be started at all. Each call
  // takes a fresh listing.
  virtual std::optional<std::vector<std::string>> list_outputs() = 0;
  // Opens float stereo output at `rate` with a small buffer and starts
  // pulling from `renderer`. Nullptr when it can't be opened. A named choice
  // opens the output that is its occurrence-th one of that name in a fresh
  // listing. The output outlives losing its device: a device that stops
  // reaching its output is closed at once and opened again at the next
  // wake(); a named output that is not listed then plays on the system's
  // default output until it is listed again.
  virtual std::unique_ptr<Output> open(const OutputChoice& choice, int rate,
                                       Renderer& renderer) = 0;
};

}  // namespace sb::engine
