#include "engine_test_support.h"

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sb::engine_test {

std::vector<Fixture> fixtures() {
  std::ifstream in(std::string(SB_ENGINE_FIXTURE_DIR) + "/manifest.txt");
  if (!in) throw std::runtime_error("no fixture manifest");
  std::vector<Fixture> list;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    Fixture f;
    row >> f.name >> f.left_hz >> f.right_hz >> f.seconds;
    list.push_back(f);
  }
  return list;
}

std::vector<unsigned char> fixture_bytes(const std::string& name) {
  std::ifstream in(std::string(SB_ENGINE_FIXTURE_DIR) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Span loud_span(const Stereo& audio, int channel, float threshold, std::size_t from) {
  Span span;
  for (std::size_t i = from; i < audio.frames(); ++i) {
    if (std::fabs(audio.samples[2 * i + channel]) > threshold) {
      if (!span.found) span.first = i;
      span.found = true;
      span.last = i;
    }
  }
  return span;
}

namespace {
// The middle 60 % of a span: away from fades and codec edges.
std::pair<std::size_t, std::size_t> middle(Span span) {
  const std::size_t length = span.last - span.first + 1;
  return {span.first + length / 5, span.last - length / 5};
}
}  // namespace

double pitch_hz(const Stereo& audio, int channel, Span span, int rate) {
  auto [begin, end] = middle(span);
  std::size_t crossings = 0;
  std::size_t first_crossing = 0;
  std::size_t last_crossing = 0;
  for (std::size_t i = begin + 1; i <= end; ++i) {
    const float a = audio.samples[2 * (i - 1) + channel];
    const float b = audio.samples[2 * i + channel];
    if ((a < 0) != (b < 0)) {
      if (crossings == 0) first_crossing = i;
      last_crossing = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  const double seconds = static_cast<double>(last_crossing - first_crossing) / rate;
  return static_cast<double>(crossings - 1) / 2.0 / seconds;
}

double rms(const Stereo& audio, int channel, Span span) {
  auto [begin, end] = middle(span);
  double sum = 0;
  for (std::size_t i = begin; i <= end; ++i) {
    const double s = audio.samples[2 * i + channel];
    sum += s * s;
  }
  return std::sqrt(sum / static_cast<double>(end - begin + 1));
}

double tone_power(const Stereo& audio, int channel, Span span, int rate, double hz) {
  auto [begin, end] = middle(span);
  const double w = 2.0 * std::numbers::pi * hz / rate;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  for (std::size_t i = begin; i <= end; ++i) {
    const double s0 = audio.samples[2 * i + channel] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double n = static_cast<double>(end - begin + 1);
  return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (n * n);
}

#ifdef _WIN32

void set_env(const char* name, const char* value, bool overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return;
  // The C runtime keeps its own copy of the environment beside the
  // process's: set both, whichever SDL reads.
  ::_putenv_s(name, value);
  ::SetEnvironmentVariableA(name, value);
}

void* load_library(const std::string& path, std::string* error) {
  const std::wstring wide = std::filesystem::path(path).make_preferred().wstring();
  HMODULE library = ::LoadLibraryW(wide.c_str());
  if (library == nullptr && error != nullptr) {
    *error = "LoadLibraryW failed with error " + std::to_string(::GetLastError());
  }
  return reinterpret_cast<void*>(library);
}

void* find_function(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }

namespace {
int process_id() { return ::_getpid(); }
}  // namespace

#else

void set_env(const char* name, const char* value, bool overwrite) {
  ::setenv(name, value, overwrite ? 1 : 0);
}

void* load_library(const std::string& path, std::string* error) {
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) *error = ::dlerror();
  return library;
}

void* find_function(void* library, const char* name) { return ::dlsym(library, name); }

void close_library(void* library) { ::dlclose(library); }

namespace {
int process_id() { return static_cast<int>(::getpid()); }
}  // namespace

#endif

std::string use_disk_output() {
  const auto path = std::filesystem::temp_directory_path() /
                    ("sb_engine_disk_" + std::to_string(process_id()) + ".raw");
  set_env("SDL_AUDIODRIVER", "disk");
  set_env("SDL_DISKAUDIOFILE", path.string().c_str());
  // A device that rests and reopens starts its file anew: on a slow machine
  // the 2 s rest could fall between two reads of one test.
  set_env("SB_ENGINE_REST_MS", "600000");
#ifndef _WIN32
  // The driver writes a block every 2 ms instead of at the pace of real
  // time: the content is the same, the tests just finish sooner. Not on
  // Windows: there SDL 2.26 returns every variable in one shared buffer, and
  // the driver reads this one after the file name, which then reads "2".
  set_env("SDL_DISKAUDIODELAY", "2");
#endif
  return path.string();
}

Stereo read_disk_output(const std::string& path) {
  Stereo audio;
  // The driver keeps appending while we read: take the frames the file holds
  // now, in one read. Reading up to the end instead can chase the writer for
  // ever when reading is slower than writing (a sanitizer build).
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return audio;
  std::ifstream in(path, std::ios::binary);
  if (!in) return audio;
  const std::size_t frames = static_cast<std::size_t>(size) / (2 * sizeof(float));
  audio.samples.resize(frames * 2);
  in.read(reinterpret_cast<char*>(audio.samples.data()),
          static_cast<std::streamsize>(frames * 2 * sizeof(float)));
  audio.samples.resize(static_cast<std::size_t>(in.gcount()) / (2 * sizeof(float)) * 2);
  return audio;
}

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace sb::engine_test
