// The seam between the engine and the sound system: outputs that pull mixed
// audio from a Renderer on a thread of their own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sb::engine {

// Fills `frames` frames of interleaved float stereo. Called on the output's
// thread only; must not block for long.
class Renderer {
 public:
  virtual void render(float* out, int frames) noexcept = 0;

 protected:
  ~Renderer() = default;
};

// An open output. Destroying it stops it: once the destructor returns, the
// Renderer is never called again.
class Output {
 public:
  virtual ~Output() = default;
};

struct OutputChoice {
  enum class Kind { null, system_default, named };
  Kind kind = Kind::system_default;
  std::string name;  // for Kind::named
};

// One sound system. The engine calls it under its own device lock, so an
// implementation sees one call at a time.
class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  // The named outputs in the system's order; nullopt when the sound system
  // can't be started at all.
  virtual std::optional<std::vector<std::string>> list_outputs() = 0;
  // Opens float stereo output at `rate` with a small buffer and starts
  // pulling from `renderer`. Nullptr when it can't be opened.
  virtual std::unique_ptr<Output> open(const OutputChoice& choice, int rate,
                                       Renderer& renderer) = 0;
};

}  // namespace sb::engine
