// Placeholder until the real engine lands: every call fails by its result.
#define SB_ENGINE_BUILDING 1
#include "engine/engine_exports.h"

// `info` is left unwritten, so a caller must test the result before reading it. A loop that lists
// devices until 0 ends at once.
int32_t BASS_GetDeviceInfo(uint32_t device, DeviceInfo* info) { (void)device; (void)info; return 0; }
int32_t BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* window, void* clsid) {
  (void)device; (void)freq; (void)flags; (void)window; (void)clsid; return 0;
}
int32_t BASS_Free(void) { return 0; }
// This 0 is a handle, not a status. The bytes at `file` are neither read nor kept.
uint32_t BASS_StreamCreateFile(int32_t mem, const void* file, uint64_t offset, uint64_t length,
                               uint32_t flags) {
  (void)mem; (void)file; (void)offset; (void)length; (void)flags; return 0;
}
// The handle is not looked at, here or in the calls below, so the 0 from BASS_StreamCreateFile can
// be passed on.
int32_t BASS_ChannelPlay(uint32_t handle, int32_t restart) { (void)handle; (void)restart; return 0; }
int32_t BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib, float value) {
  (void)handle; (void)attrib; (void)value; return 0;
}
int32_t BASS_ChannelStop(uint32_t handle) { (void)handle; return 0; }
int32_t BASS_StreamFree(uint32_t handle) { (void)handle; return 0; }
