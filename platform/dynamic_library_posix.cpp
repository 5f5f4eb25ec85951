#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace sb {

void* load_library(const std::filesystem::path& path) {
  // Local binding: the engine's symbols must not stand in for anyone else's.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* library_symbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace sb
