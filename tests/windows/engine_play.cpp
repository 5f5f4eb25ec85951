// engine_play: the engine DLL as the board uses it, bound by name from the
// program's own folder, for the tests that listen at the sound server.
//   engine_play list                       "N<tab>name" per output device
//   engine_play play DEVICE FILE SECONDS   plays an MP3 on device number DEVICE
//                                          and returns after SECONDS
// Exit status 0 on success; a failed engine call is named on stderr.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_exports.h"
#include "engine_test_support.h"

namespace {

struct Engine {
  BASS_GetDeviceInfo_fn get_device_info = nullptr;
  BASS_Init_fn init = nullptr;
  BASS_Free_fn free = nullptr;
  BASS_StreamCreateFile_fn create = nullptr;
  BASS_ChannelPlay_fn play = nullptr;
};

int fail(const std::string& what) {
  std::fprintf(stderr, "engine_play: %s\n", what.c_str());
  return 1;
}

template <class F>
bool bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(sb::engine_test::find_function(library, name));
  return function != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!(command == "list" && argc == 2) && !(command == "play" && argc == 5)) {
    return fail("usage: engine_play list | play DEVICE FILE SECONDS");
  }
  // A bare file name: Windows looks in the program's own folder first.
  std::string error;
  void* library = sb::engine_test::load_library(SB_ENGINE_LIBRARY_NAME, &error);
  if (library == nullptr) return fail("cannot load " SB_ENGINE_LIBRARY_NAME ": " + error);
  Engine e;
  if (!bind(library, "BASS_GetDeviceInfo", e.get_device_info) ||
      !bind(library, "BASS_Init", e.init) || !bind(library, "BASS_Free", e.free) ||
      !bind(library, "BASS_StreamCreateFile", e.create) ||
      !bind(library, "BASS_ChannelPlay", e.play)) {
    return fail("a function is missing from " SB_ENGINE_LIBRARY_NAME);
  }

  if (command == "list") {
    for (uint32_t n = 1; n <= 128; ++n) {
      DeviceInfo info{};
      if (e.get_device_info(n, &info) != 0) std::printf("%u\t%s\n", n, info.name);
    }
    return 0;
  }

  const int device = std::atoi(argv[2]);
  std::ifstream in(argv[3], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  if (bytes.empty()) return fail(std::string("cannot read ") + argv[3]);
  // The board lists the devices before it opens one.
  DeviceInfo info{};
  e.get_device_info(1, &info);
  if (e.init(device, 44100, 0, nullptr, nullptr) == 0) {
    return fail("BASS_Init(" + std::to_string(device) + ") failed");
  }
  const uint32_t stream = e.create(1, bytes.data(), 0, bytes.size(), 0);
  if (stream == 0) return fail("BASS_StreamCreateFile failed");
  if (e.play(stream, 1) == 0) return fail("BASS_ChannelPlay failed");
  std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[4])));
  e.free();
  return 0;
}
