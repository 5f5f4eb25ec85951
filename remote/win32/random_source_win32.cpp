// The system's random source on Windows: BCryptGenRandom with the system's
// preferred generator (Windows 7 and later). bcrypt.dll is no KnownDLL, so it
// is bound at run time from the system folder rather than imported.
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstddef>

#include "platform/win32/system_library.h"
#include "remote/random_source.h"

namespace sb {
namespace {

using GenRandomFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);

class BcryptSource final : public RandomSource {
 public:
  // `gen_random` is BCryptGenRandom, or nullptr when the system has none.
  explicit BcryptSource(GenRandomFn gen_random) : gen_random_(gen_random) {}

  Status fill(std::span<unsigned char> bytes) override {
    const char* what = "read the system's random source";
    if (gen_random_ == nullptr) {
      return Status::failure(what, 0, "the system folder's bcrypt.dll has no BCryptGenRandom");
    }
    for (std::size_t done = 0; done < bytes.size();) {
      const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      const NTSTATUS status =
          gen_random_(nullptr, bytes.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
      if (status < 0) {
        return Status::failure(what, static_cast<int>(status), "BCryptGenRandom failed");
      }
      done += chunk;
    }
    return Status::success();
  }

 private:
  const GenRandomFn gen_random_;
};

}  // namespace

RandomSource& RandomSource::system() {
  // Bound once: a DLL loaded from the system folder stays for the process.
  // Nothing to lose when the source goes at exit.
  static BcryptSource source(win32::system_function<GenRandomFn>(
      win32::load_system_library(L"bcrypt.dll"), "BCryptGenRandom"));
  return source;
}

}  // namespace sb
