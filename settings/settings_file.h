// The settings file: a small INI reader and writer with profile-string
// semantics. Names, keys and values are UTF-8 text here; the file itself is
// in the platform's encoding (settings_encoding.h: UTF-8 on Linux, the ANSI
// code page on Windows).
//
// Reading: a missing file, section or key gives the default. Section and key
// names match without regard to ASCII case; blanks around names and values
// are ignored; a value wrapped in matching quotes loses them; LF and CRLF
// files both read; the first matching section and key count. Reading never
// creates anything.
//
// The platform reads and writes the file (a test hands in one that serves
// bytes, refuses a read or plays a crash).
//
// Writing: creates the file and the section when missing, replaces the
// key's old value or adds the key at the end of its section, and keeps every
// other line byte for byte, in the file's own line ending. The new content is
// written to a temporary file in the same folder, flushed to disk and renamed
// over the old one, so a crash or a second copy of the program never leaves a
// torn or empty file. A write that fails says why in its Status; a file
// that is there but cannot be read is left alone (its other lines would be
// lost); a file that already holds the value is not written again.
//
// Thread rules: plain functions on files; no shared state.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/status.h"

namespace sb {

inline constexpr const char* kSettingsFileName = "配置.ini";
inline constexpr const char* kSettingsSection = "设置";
inline constexpr const char* kDeviceKey = "通道";

std::filesystem::path settings_path(const std::filesystem::path& executable_dir);

// A file that is there but cannot be read gives the default too.
std::string read_profile_string(Platform& platform, const std::filesystem::path& file,
                                std::string_view section, std::string_view key,
                                std::string_view default_value = {});

Status write_profile_string(Platform& platform, const std::filesystem::path& file,
                            std::string_view section, std::string_view key, std::string_view value);

// New content of an INI text after setting section/key to value (pure; the
// writer's core). Lines added to a text without any line ending end in
// `new_line`; otherwise in the text's own.
std::string with_profile_value(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value,
                               std::string_view new_line = "\n");
// Value of section/key in an INI text, or the default.
std::string profile_value(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view default_value);

}  // namespace sb
