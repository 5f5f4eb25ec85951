// Writing a whole file so that readers see the old content or the new, never
// a torn or empty one: the bytes go to a fresh temporary file in the target's
// folder, are flushed to disk, and the temporary is then moved into place.
// A failure removes the temporary and leaves the target as it was. A file
// that is replaced keeps its permission bits (on Windows its hidden, system
// and archive attributes). Backends: atomic_file_posix.cpp (rename),
// atomic_file_win32.cpp (MoveFileExW, written through). A target that is a symbolic
// link is written through: the file the link names is replaced, in its own
// folder, and the link stays.
//
// Temporaries are named "." + the target's name + "." + a random token +
// ".tmp" (temporary_names.h): a name taken already is never reused, so files
// left by a process that died mid-write, even one with the same process id,
// never block a later write. Each write first removes such leftovers of its
// target; a temporary that a live writer still holds is never taken for one.
// Backends: atomic_file_posix.cpp (rename), atomic_file_win32.cpp
// (MoveFileExW, written through; a replaced file keeps its hidden, system
// and archive attributes).
// The board reaches these through Platform (platform.h); they stay public for
// the tests that play a crash between write and commit.
// Thread rules: plain functions; any thread, any number of processes.
#pragma once

#include <filesystem>
#include <functional>
#include <span>

#include "platform/status.h"

namespace sb {

using FileCommitFn = std::function<bool(const std::filesystem::path& temporary,
                                        const std::filesystem::path& target)>;

// Writes `bytes` to a new temporary beside `target` and hands it to `commit`,
// which moves it into place. On failure the Status carries the system's error
// of the step that failed (a commit that returns false leaves its own).
Status write_via_temporary(const std::filesystem::path& target,
                           std::span<const unsigned char> bytes, const FileCommitFn& commit);

// Commits: replacing whatever is there, or only when nothing of that name
// exists (false then, the existing file untouched).
bool commit_replacing(const std::filesystem::path& temporary, const std::filesystem::path& target);
bool commit_if_absent(const std::filesystem::path& temporary, const std::filesystem::path& target);

}  // namespace sb
