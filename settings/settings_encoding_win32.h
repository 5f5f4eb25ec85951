// The settings file's encoding on Windows for a given ANSI code page, for
// tests of every code page on one system (settings_encoding.h has the
// contract; these are its two functions with the system's code page made an
// argument).
//
// Reading tries the system's code page first (936 where that one cannot
// spell [设置] and 通道=, as writing does), then UTF-8 and code page 936:
// a folder carried between a PC with the UTF-8 code page (65001) and an
// ordinary Chinese one keeps its pick both ways. The first decoding that
// finds the [设置] section wins; when none does, the first that decodes
// cleanly, so that a write keeps every other line. Writing is always in the
// system's code page (or 936), never in the one the file was read in.
//
// Thread rules: plain functions.
#pragma once

#include <string>
#include <string_view>

namespace sb::win32 {

std::string settings_text_from_file(std::string_view bytes, unsigned ansi_code_page);
std::string settings_text_to_file(std::string_view text, unsigned ansi_code_page);

}  // namespace sb::win32
