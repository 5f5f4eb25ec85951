#include "settings/settings_file.h"

#include <optional>
#include <vector>

#include "settings/settings_encoding.h"
#include "platform/utf8_path.h"

namespace sb {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Returns a view into the argument, so it is valid only as long as the text behind it.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Bytes of multi-byte UTF-8 characters fall outside A to Z and pass unchanged, so Chinese names
// compare exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

struct Line {
  std::size_t begin = 0;  // offset of the line in the text
  std::size_t end = 0;    // offset just past its content (before CR LF / LF)
  std::size_t next = 0;   // offset of the next line
  // May start after `begin`: a byte order mark on the first line is left out here but still
  // counted in the offsets.
  std::string_view content;
};

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto nl = text.find('\n', pos);
    Line line;
    line.begin = pos;
    line.next = nl == std::string_view::npos ? text.size() : nl + 1;
    line.end = nl == std::string_view::npos ? text.size() : nl;
    // For "a=1\r\nb=2" the first line gets begin 0, end 3, next 5; the text from `end` on still
    // holds the line ending.
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    line.content = text.substr(line.begin, line.end - line.begin);
    // With the mark left in, a section header on the first line would not start with '[' and would
    // be missed.
    if (line.begin == 0 && line.content.starts_with(kByteOrderMark))
      line.content.remove_prefix(kByteOrderMark.size());
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

// "[name]" (blanks allowed around and inside) gives the name.
std::optional<std::string_view> section_name(std::string_view content) {
  const auto s = trim(content);
  if (!s.starts_with('[')) return std::nullopt;
  // The last ']' closes the name, so "[a]b]" gives "a]b"; text after it is ignored.
  const auto close = s.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(s.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// "key = value"; a line without '=' is a key without a value.
KeyLine key_line(std::string_view content) {
  // Only the first '=' splits: "a = b=c" gives key "a" and value "b=c".
  const auto eq = content.find('=');
  if (eq == std::string_view::npos) return {trim(content), {}};
  return {trim(content.substr(0, eq)), trim(content.substr(eq + 1))};
}

std::string_view unquoted(std::string_view value) {
  // The size check keeps a lone quote from matching itself as both ends. One pair is removed, no
  // more.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Where section/key lies in the text.
struct Found {
  std::optional<std::size_t> key_line;           // index of the key's line
  // Stays empty when the section is missing; a section with no keys gives its header line.
  std::optional<std::size_t> section_last_line;  // last non-blank line of the first such section
};

Found find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Found found;
  bool inside = false;
  bool first_section = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& content = lines[i].content;
    if (const auto name = section_name(content)) {
      inside = same_name(*name, section);
      // True only for the first section of that name, because its header sets section_last_line at
      // once. A later section of the same name is still searched for the key, but never moves the
      // place where a new key goes.
      first_section = inside && !found.section_last_line;
      if (first_section) found.section_last_line = i;
      continue;
    }
    if (!inside || trim(content).empty()) continue;
    if (first_section) found.section_last_line = i;
    if (!found.key_line && same_name(key_line(content).key, key)) found.key_line = i;
  }
  return found;
}

std::string_view line_ending_of(std::string_view text, std::string_view new_line) {
  // The first line break decides for the whole text, even if later ones differ.
  const auto nl = text.find('\n');
  if (nl == std::string_view::npos) return new_line;
  if (nl > 0 && text[nl - 1] == '\r') return "\r\n";
  return "\n";
}

}  // namespace

std::filesystem::path settings_path(const std::filesystem::path& executable_dir) {
  return executable_dir / utf8_path(kSettingsFileName);
}

std::string profile_value(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view default_value) {
  const auto lines = split_lines(text);
  const auto found = find(lines, section, key);
  // A key that is present with nothing after '=' gives an empty string, not the default.
  if (!found.key_line) return std::string(default_value);
  return std::string(unquoted(key_line(lines[*found.key_line].content).value));
}

std::string with_profile_value(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value,
                               std::string_view new_line) {
  const auto lines = split_lines(text);
  const auto found = find(lines, section, key);
  const std::string_view eol = line_ending_of(text, new_line);
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (found.key_line) {
    const Line& line = lines[*found.key_line];
    out.append(text.substr(0, line.begin));
    // The key's view excludes the mark, so it is put back here; without it the Windows decoder
    // would take the file for code page text next time.
    if (line.begin == 0 && text.starts_with(kByteOrderMark)) out.append(kByteOrderMark);
    // The key keeps the spelling it has in the file, but blanks around it and around '=' go, as do
    // quotes around the old value.
    out.append(key_line(line.content).key).append("=").append(value);
    out.append(text.substr(line.end));
    return out;
  }
  if (found.section_last_line) {
    const Line& line = lines[*found.section_last_line];
    out.append(text.substr(0, line.end));
    // Going in after the last non-blank line keeps the gap before the next section: adding y=2 to
    // "[a]\nx=1\n\n[b]\n" gives "[a]\nx=1\ny=2\n\n[b]\n".
    out.append(eol).append(key).append("=").append(value);
    // When that line ended the text without a line break, next equals end and the new line gets
    // its own ending.
    out.append(line.next > line.end ? text.substr(line.end) : std::string_view(eol));
    return out;
  }
  out.append(text);
  // Ends an unfinished last line, or the new header would be glued to it.
  if (!text.empty() && !text.ends_with('\n')) out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(key).append("=").append(value).append(eol);
  return out;
}

std::string read_profile_string(Platform& platform, const std::filesystem::path& file,
                                std::string_view section, std::string_view key,
                                std::string_view default_value) {
  const auto bytes = platform.read_file(file);
  if (!bytes.ok() || !bytes->has_value()) return std::string(default_value);
  return profile_value(settings_text_from_file(**bytes), section, key, default_value);
}

Status write_profile_string(Platform& platform, const std::filesystem::path& file,
                            std::string_view section, std::string_view key,
                            std::string_view value) {
  const auto old_bytes = platform.read_file(file);
  // A file that is there but unreadable would lose its other lines.
  if (!old_bytes.ok())
    return Status::failure("write " + path_utf8(file), old_bytes.status().code,
                           "the file is there but cannot be read (" + old_bytes.status().why + ")");
  const bool exists = old_bytes->has_value();
  const std::string old_text = settings_text_from_file(old_bytes->value_or(""));
  const std::string new_text =
      with_profile_value(old_text, section, key, value, settings_new_line());
  if (exists && new_text == old_text) return Status::success();
  const std::string new_bytes = settings_text_to_file(new_text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(new_bytes.data());
  return platform.write_file(file, {bytes, new_bytes.size()}, FileCommit::replace);
}

}  // namespace sb
