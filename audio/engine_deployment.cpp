#include "audio/engine_deployment.h"

#include <algorithm>
#include <cstdio>

#include "audio/library_engine.h"
#include "platform/utf8_path.h"

namespace sb {
namespace {

void tell(const Status& status) {
  if (!status.ok()) std::fprintf(stderr, "%s\n", status.message().c_str());
}

}  // namespace

std::filesystem::path engine_library_path(const std::filesystem::path& engine_dir) {
  return engine_dir / kEngineLibraryName;
}

Status deploy_engine_library(Platform& platform, const std::filesystem::path& engine_dir,
                             std::span<const unsigned char> library_bytes) {
  const auto path = engine_library_path(engine_dir);
  Status status;
  // Any entry of that name counts, even a broken link: it is never replaced.
  if (!platform.exists(path)) {
    status = platform.write_file(path, library_bytes, FileCommit::only_if_absent);
    // Written, and gone at once: something removed it behind our back.
    if (status.ok() && !platform.exists(path))
      status =
          Status::failure("deploy " + path_utf8(path), 0, "removed right after it was written");
  }
  // Every start, whatever happened above; only a file that is there can say
  // why it could not be marked.
  const Status hidden = platform.set_hidden_only(path);
  if (platform.exists(path)) tell(hidden);
  // Another copy may have won the race to write it: then it is there.
  if (!status.ok() && platform.exists(path)) return Status::success();
  return status;
}

Status deploy_own_engine(Platform& platform, const std::filesystem::path& dir,
                         std::span<const unsigned char> library_bytes) {
  if (Status made = platform.create_directories(dir); !made.ok()) return made;
  const auto path = engine_library_path(dir);
  const auto there = platform.read_file(path);
  const bool ours =
      there.ok() && there->has_value() &&
      std::equal((*there)->begin(), (*there)->end(), library_bytes.begin(), library_bytes.end(),
                 [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
  if (!ours) {
    if (Status written = platform.write_file(path, library_bytes, FileCommit::replace);
        !written.ok())
      return written;
  }
  tell(platform.set_hidden_only(path));
  return Status::success();
}

std::filesystem::path deploy_engine(Platform& platform, const ProgramFolders& folders,
                                    std::span<const unsigned char> library_bytes) {
  // A per-user folder may not exist yet; beside the executable this is a no-op.
  tell(platform.create_directories(folders.engine_dir));
  const Status here = deploy_engine_library(platform, folders.engine_dir, library_bytes);
  if (here.ok()) return folders.engine_dir;
  tell(here);
  const auto& fallback = folders.engine_fallback_dir;
  if (fallback.empty() || fallback == folders.engine_dir) return folders.engine_dir;
  tell(platform.create_directories(fallback));
  const Status there = deploy_engine_library(platform, fallback, library_bytes);
  if (!there.ok()) {
    tell(there);
    return folders.engine_dir;
  }
  std::fprintf(stderr, "the engine is loaded from %s\n", path_utf8(fallback).c_str());
  return fallback;
}

}  // namespace sb
