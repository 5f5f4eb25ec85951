// Helpers shared by the engine tests: the fixture clips with what they must
// sound like, the disk output of SDL read back, and measures of a tone.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sb::engine_test {

struct Fixture {
  std::string name;
  double left_hz = 0;
  double right_hz = 0;
  double seconds = 0;  // length of the tone the engine must play
};

inline void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

std::vector<Fixture> fixtures();  // from manifest.txt
std::vector<unsigned char> fixture_bytes(const std::string& name);

// Interleaved float stereo.
struct Stereo {
  std::vector<float> samples;
  std::size_t frames() const { return samples.size() / 2; }
};

// Where the tone is loud (|sample| above a threshold) on one channel.
struct Span {
  bool found = false;
  std::size_t first = 0;
  std::size_t last = 0;  // inclusive
};
Span loud_span(const Stereo& audio, int channel, float threshold = 0.05f, std::size_t from = 0);
// Frequency from the zero crossings of the middle of a span.
double pitch_hz(const Stereo& audio, int channel, Span span, int rate);
// Root mean square of the middle of a span.
double rms(const Stereo& audio, int channel, Span span);
// Goertzel power at one frequency over a span (relative; compare ratios).
double tone_power(const Stereo& audio, int channel, Span span, int rate, double hz);

// Points SDL at its disk driver, writing to a file of this process's own.
// Returns that file's path. Call before the engine starts SDL.
std::string use_disk_output();
Stereo read_disk_output(const std::string& path);

// The little of the operating system the tests need, on POSIX and Windows.
// Sets a variable of this process's environment, where SDL reads it.
void set_env(const char* name, const char* value, bool overwrite = true);
// Loads a library by path (dlopen / LoadLibraryW); nullptr with *error set
// on failure.
void* load_library(const std::string& path, std::string* error);
void* find_function(void* library, const char* name);  // dlsym / GetProcAddress
void close_library(void* library);

// Polls `done` until it holds or the deadline passes.
bool wait_for(const std::function<bool()>& done,
              std::chrono::milliseconds deadline = std::chrono::seconds(20));

}  // namespace sb::engine_test
