#include "audio/engine_deployment.h"

#include "platform/atomic_file.h"
#include "audio/library_engine.h"

namespace sb {

std::filesystem::path engine_library_path(const std::filesystem::path& engine_dir) {
  return engine_dir / kEngineLibraryName;
}

void deploy_engine_library(const std::filesystem::path& engine_dir,
                           std::span<const unsigned char> library_bytes,
                           FileAttributes& attributes) {
  const auto path = engine_library_path(engine_dir);
  std::error_code ec;
  // Any entry of that name counts, even a broken link: it is never replaced.
  const bool absent = std::filesystem::symlink_status(path, ec).type() ==
                      std::filesystem::file_type::not_found;
  if (absent) write_via_temporary(path, library_bytes, commit_if_absent);
  attributes.set_hidden_only(path);
}

}  // namespace sb
