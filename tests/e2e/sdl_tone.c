/* sb_sdl_tone DEVICE FREQ_HZ MILLISECONDS
 * Plays a sine tone through SDL on the output device named DEVICE (as SDL
 * lists it; an empty name means SDL's default), then exits 0 once SDL has
 * taken every sample. Used by the end-to-end tests to prove that sound sent
 * through SDL to one output reaches that output only.
 * `sb_sdl_tone --list` prints SDL's output device names, one per line. */
#include <SDL.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { RATE = 48000 };

static int list_devices(void) {
  int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i) printf("%s\n", SDL_GetAudioDeviceName(i, 0));
  return n >= 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "sb_sdl_tone: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  if (argc == 2 && strcmp(argv[1], "--list") == 0) {
    int rc = list_devices();
    SDL_Quit();
    return rc;
  }
  if (argc != 4) {
    fprintf(stderr, "usage: sb_sdl_tone DEVICE FREQ_HZ MILLISECONDS | --list\n");
    return 2;
  }
  const char* device = argv[1][0] ? argv[1] : NULL;
  double freq = atof(argv[2]);
  long frames = atol(argv[3]) * RATE / 1000;
  if (freq <= 0 || frames <= 0) {
    fprintf(stderr, "sb_sdl_tone: frequency and length must be positive\n");
    return 2;
  }

  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  /* Large blocks: a loaded machine must not break the tone into pieces; how
     soon it starts does not matter here. */
  want.samples = 4096;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(device, 0, &want, &have, 0);
  if (dev == 0) {
    fprintf(stderr, "sb_sdl_tone: cannot open \"%s\": %s\n", device ? device : "(default)",
            SDL_GetError());
    SDL_Quit();
    return 3;
  }

  /* The tone, then a short silence so that the tone's end is not cut off
   * when the device closes. */
  long tail = RATE / 5;
  float* buf = malloc((size_t)(frames + tail) * sizeof(float));
  if (!buf) return 4;
  for (long i = 0; i < frames; ++i)
    buf[i] = (float)(0.5 * sin(2.0 * M_PI * freq * (double)i / RATE));
  for (long i = frames; i < frames + tail; ++i) buf[i] = 0.0f;
  SDL_QueueAudio(dev, buf, (Uint32)((size_t)(frames + tail) * sizeof(float)));
  free(buf);
  SDL_PauseAudioDevice(dev, 0);
  while (SDL_GetQueuedAudioSize(dev) > 0) SDL_Delay(10);
  SDL_CloseAudioDevice(dev);
  SDL_Quit();
  return 0;
}
