// Names of the temporaries that the atomic file writer leaves beside a
// target while it writes: "." + the target's file name + "." + a token +
// ".tmp". A token is hex digits and dots: sixteen random hex digits today,
// "<process id>.<counter>" in older builds, whose leftovers count as ours.
// Shared by every platform's writer. Plain functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace sb {

// The temporary's file name for `target` and a random `token`.
std::string temporary_name(const std::filesystem::path& target, std::uint64_t token);

// Names are UTF-8 text (utf8_path.h turns them into paths).
// Whether `file_name` is a temporary of ours for `target`.
bool is_temporary_name_of(const std::filesystem::path& target, const std::string& file_name);

// A token that no other writer is likely to draw: from the system's random
// source, else from the clock and a counter. Any thread.
std::uint64_t random_temporary_token();

}  // namespace sb
