// The eight functions the board's audio engine library exports.
//
// The library is loaded at run time by file name and each function is looked
// up by its exported name, so these names and argument lists are a binary
// contract: never change them. Every function may be called from any thread
// and reports failure through its result only (0 = failed); none blocks
// behind a long operation.
//
// On Windows every function uses the standard Windows calling convention
// (__stdcall: the callee removes its arguments from the stack) and is
// exported under its plain name, without the "@bytes" decoration of 32-bit
// x86 (engine/exports.def lists the argument bytes of each).
#ifndef SB_ENGINE_EXPORTS_H
#define SB_ENGINE_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define SB_ENGINE_CALL __stdcall
#else
#define SB_ENGINE_CALL
#endif

#if defined(SB_ENGINE_BUILDING) && defined(_WIN32)
#define SB_ENGINE_API __declspec(dllexport)
#elif defined(SB_ENGINE_BUILDING)
#define SB_ENGINE_API __attribute__((visibility("default")))
#else
#define SB_ENGINE_API
#endif

// File name of the engine library, beside the executable.
#define SB_ENGINE_LIBRARY_NAME "bass.dll"

// Device numbers: 0 = no sound (a null output), 1 = the system's default
// output, 2 and up = the outputs of the sound server. -1 opens the default.
#define SB_ENGINE_DEVICE_DEFAULT (-1)
// BASS_StreamCreateFile: the "file" argument points at bytes in memory.
#define SB_ENGINE_FROM_MEMORY 1
// BASS_ChannelSetAttribute: linear volume, 1.0 = full.
#define SB_ENGINE_ATTRIB_VOLUME 2u

// DeviceInfo.flags: the device is there and can be opened / it is the
// system's default / it is the device BASS_Init opened (until BASS_Free).
#define SB_ENGINE_DEVICE_ENABLED 1u
#define SB_ENGINE_DEVICE_IS_DEFAULT 2u
#define SB_ENGINE_DEVICE_INIT 4u

typedef struct DeviceInfo {
  const char* name;    // NUL-terminated description, owned by the engine
  const char* driver;  // not used by the board
  uint32_t flags;      // SB_ENGINE_DEVICE_*
} DeviceInfo;

// Fills *info and returns non-zero when device number `device` exists.
// Numbers run without gaps from 0; asking for device 1 takes a fresh listing
// of the outputs, which answers 2 and up until the next such call. Names are
// UTF-8, owned by the engine and readable for the rest of the process.
//
// An output keeps its name while it comes and goes (the sound system's
// " (2)" for an output that came back is not part of it); two outputs of one
// name (identical headsets) are told apart by their order. The open device's
// entry has SB_ENGINE_DEVICE_INIT, wherever the listing now puts it. An
// opened output that is not there now is listed after the others, under its
// name, with SB_ENGINE_DEVICE_INIT alone (not enabled): the default output
// plays in its stead until it is back, as the host should be told.
SB_ENGINE_API int32_t SB_ENGINE_CALL BASS_GetDeviceInfo(uint32_t device, DeviceInfo* info);
// Opens `device` at `freq` Hz (8000 to 192000), float stereo with a
// 512-frame buffer. Fails when already open or the device can't be opened.
// The engine stays open while its output is lost (the output unplugged, the
// sound server restarted): the device is closed as soon as that is seen and
// opened again by the next BASS_ChannelPlay. A named output that is gone then
// plays on the system's default output, and goes back to its own output by
// itself once that is listed again (see BASS_GetDeviceInfo). With no sound
// server at all nothing is heard, and each play tries again.
SB_ENGINE_API int32_t SB_ENGINE_CALL BASS_Init(int32_t device, uint32_t freq, uint32_t flags,
                                               void* window, void* clsid);
// Stops and releases every stream and the device. Fails when nothing is open.
SB_ENGINE_API int32_t SB_ENGINE_CALL BASS_Free(void);
// A stream over an MP3 file. With mem = 1 the bytes at file+offset, length
// long, are read in place for the stream's whole life (and never again once
// BASS_StreamFree or BASS_Free has returned). 0 on failure: no device open,
// mem other than 1, or no MPEG audio in the bytes. Nothing is decoded until
// the stream plays. Flags are ignored.
SB_ENGINE_API uint32_t SB_ENGINE_CALL BASS_StreamCreateFile(int32_t mem, const void* file,
                                                            uint64_t offset, uint64_t length,
                                                            uint32_t flags);
// Starts the stream; restart = 1 plays from the beginning, restart = 0
// resumes where it stopped (from the beginning once it has ended). A stream
// that ends by itself stays until freed.
SB_ENGINE_API int32_t SB_ENGINE_CALL BASS_ChannelPlay(uint32_t handle, int32_t restart);
// attrib 2 = volume, linear, clamped to 0..1; applied from the next mixed
// block. Other attributes and NaN fail.
SB_ENGINE_API int32_t SB_ENGINE_CALL BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib,
                                                              float value);
SB_ENGINE_API int32_t SB_ENGINE_CALL BASS_ChannelStop(uint32_t handle);
SB_ENGINE_API int32_t SB_ENGINE_CALL BASS_StreamFree(uint32_t handle);

// Pointer types for binding the functions by name.
typedef int32_t(SB_ENGINE_CALL* BASS_GetDeviceInfo_fn)(uint32_t, DeviceInfo*);
typedef int32_t(SB_ENGINE_CALL* BASS_Init_fn)(int32_t, uint32_t, uint32_t, void*, void*);
typedef int32_t(SB_ENGINE_CALL* BASS_Free_fn)(void);
typedef uint32_t(SB_ENGINE_CALL* BASS_StreamCreateFile_fn)(int32_t, const void*, uint64_t, uint64_t,
                                                           uint32_t);
typedef int32_t(SB_ENGINE_CALL* BASS_ChannelPlay_fn)(uint32_t, int32_t);
typedef int32_t(SB_ENGINE_CALL* BASS_ChannelSetAttribute_fn)(uint32_t, uint32_t, float);
typedef int32_t(SB_ENGINE_CALL* BASS_ChannelStop_fn)(uint32_t);
typedef int32_t(SB_ENGINE_CALL* BASS_StreamFree_fn)(uint32_t);

#ifdef __cplusplus
}
#endif

#endif  // SB_ENGINE_EXPORTS_H
