// A stand-in for the board's playback over any build of the engine library,
// driven line by line on stdin, for bench/engine_rest_bench.py:
//   engine_play_probe LIBRARY CLIP
//   "p"  frees the last stream, creates one over CLIP, plays it, sets its
//        volume (as the board does for a key) and answers "ok"
//   "q"  frees the engine and ends
// Prints "ready" once the device is open.
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_exports.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: engine_play_probe LIBRARY CLIP\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  auto init = reinterpret_cast<BASS_Init_fn>(dlsym(library, "BASS_Init"));
  auto free_all = reinterpret_cast<BASS_Free_fn>(dlsym(library, "BASS_Free"));
  auto create = reinterpret_cast<BASS_StreamCreateFile_fn>(dlsym(library, "BASS_StreamCreateFile"));
  auto play = reinterpret_cast<BASS_ChannelPlay_fn>(dlsym(library, "BASS_ChannelPlay"));
  auto volume =
      reinterpret_cast<BASS_ChannelSetAttribute_fn>(dlsym(library, "BASS_ChannelSetAttribute"));
  auto free_stream = reinterpret_cast<BASS_StreamFree_fn>(dlsym(library, "BASS_StreamFree"));
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<unsigned char> clip{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (clip.empty() || init(-1, 44100, 0, nullptr, nullptr) == 0) {
    std::fprintf(stderr, "no clip or no device\n");
    return 1;
  }
  std::cout << "ready" << std::endl;
  uint32_t last = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "q") break;
    if (line != "p") continue;
    free_stream(last);
    last = create(1, clip.data(), 0, clip.size(), 0);
    play(last, 1);
    volume(last, SB_ENGINE_ATTRIB_VOLUME, 1.0f);
    std::cout << "ok" << std::endl;
  }
  free_all();
  return 0;
}
