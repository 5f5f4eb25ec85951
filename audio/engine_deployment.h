// Writes the embedded engine library into the engine's folder: beside the
// executable, or a per-user folder when that cannot be written (see
// program_folders.h; the caller makes sure the folder exists).
//
// When no file of that exact name exists, the bytes are written to a
// temporary file in the same folder and moved into place without replacing
// anything, so two copies starting at once never load a half-written file.
// An existing file is never replaced or compared. Then, in every case, the
// file's attributes are set to hidden only. Nothing is reported: if the
// write failed, the first engine call decides (the fatal binding error).
//
// Thread rules: plain function; safe against a second process doing the same.
#pragma once

#include <filesystem>
#include <span>

#include "platform/file_attributes.h"

namespace sb {

std::filesystem::path engine_library_path(const std::filesystem::path& engine_dir);

void deploy_engine_library(const std::filesystem::path& engine_dir,
                           std::span<const unsigned char> library_bytes,
                           FileAttributes& attributes);

}  // namespace sb
