// The settings file's encoding: the INI logic works on UTF-8 text, the file
// holds the bytes the system's own profile-string functions would, which is
// the ANSI code page on Windows (936 on Chinese Windows, so that Notepad and
// the system read `[设置]` and `通道=`; code page 936 too where the ANSI code
// page cannot spell those names) and UTF-8 on Linux. A Windows file that
// starts with the UTF-8 byte order mark stays UTF-8.
// One backend per platform: settings_encoding_posix.cpp (passthrough),
// settings_encoding_win32.cpp (CP_ACP <-> UTF-8).
// Thread rules: plain functions.
#pragma once

#include <string>
#include <string_view>

namespace sb {

// The file's bytes as UTF-8 text.
std::string settings_text_from_file(std::string_view bytes);
// UTF-8 text as the file's bytes. Characters the code page lacks become the
// system's default character, as the profile-string writer does.
std::string settings_text_to_file(std::string_view text);

// The line ending of a new file: CR LF on Windows (as its INI files and
// Notepad have it), LF on Linux. An existing file keeps its own.
std::string_view settings_new_line();

}  // namespace sb
