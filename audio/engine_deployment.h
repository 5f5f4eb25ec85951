// Writes the embedded engine library into the engine's folder: beside the
// executable, or a per-user folder when that cannot be written (see
// program_folders.h).
//
// When no file of that exact name exists, the bytes are written to a
// temporary file in the same folder and moved into place without replacing
// anything, so two copies starting at once never load a half-written file.
// An existing file is never replaced or compared. Then, in every case, the
// file's attributes are set to hidden only (a failure of that is ignored).
//
// Thread rules: plain functions; safe against a second process doing the same.
#pragma once

#include <filesystem>
#include <span>

#include "platform/platform.h"
#include "settings/program_folders.h"

namespace sb {

std::filesystem::path engine_library_path(const std::filesystem::path& engine_dir);

// Deploys into `engine_dir` (which must exist). A success when the file is
// there afterwards, whoever wrote it; otherwise why it is not.
Status deploy_engine_library(Platform& platform, const std::filesystem::path& engine_dir,
                             std::span<const unsigned char> library_bytes);

// Puts our own engine in `dir` (the per-user engine folder, made when
// missing), for when the library in the engine folder cannot be used: the
// bytes are written when no file is there or the one there holds other
// bytes, replacing it (the folder is ours); then hidden. A success when our
// bytes are there.
Status deploy_own_engine(Platform& platform, const std::filesystem::path& dir,
                         std::span<const unsigned char> library_bytes);

// Creates folders.engine_dir and deploys there. When the file cannot be put
// there after all (refused, or removed right after by a security product)
// and a fallback folder is known, deploys there instead. Returns the folder
// the engine is to be loaded from. Nothing is shown: reasons go to stderr,
// and a library that is still missing is the first engine call's fatal error.
std::filesystem::path deploy_engine(Platform& platform, const ProgramFolders& folders,
                                    std::span<const unsigned char> library_bytes);

}  // namespace sb
