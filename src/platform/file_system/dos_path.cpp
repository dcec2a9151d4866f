/*
 * Turns a name as typed into a full upper-cased 8.3 path on drive C: or a network path, and takes
 * such a path apart again. normalisePath strips trailing blanks and checks and upper-cases the
 * characters. It then feeds the current directory and the name through addComponents, which
 * resolves "." and ".." and shapes each component with shapedComponent, and joined rebuilds the
 * path. splitNormalisedPath relies on that output form: a fixed prefix and single backslashes.
 */
#include "platform/file_system/dos_path.h"

#include <algorithm>

#include "base/dos_text.h"
#include "base/failure.h"
#include "platform/file_system/dos_names.h"

namespace kelvo {
namespace {

constexpr size_t MAX_PATH_LENGTH = 129;
constexpr size_t NAME_WIDTH = 8;
constexpr size_t EXTENSION_WIDTH = 3;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view withoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return name;
}

// Upper-cases the letters and refuses the characters no DOS name may hold.
std::string checkedCharacters(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (isRefusedNameCharacter(static_cast<unsigned char>(c))) raiseFailure(BAD_FILE_NAME);
    c = upperCased(c);
  }
  return out;
}

// One ordinary component in 8.3 form: a ninth character before any dot begins the extension,
// the extension keeps 3 characters, an empty extension loses its dot.
std::string shapedComponent(std::string_view component) {
  // Callers pass only non-empty components other than "." and "..", so front() is valid and a
  // leading dot here means a name such as "...".
  if (component.front() == '.' || component.front() == ' ') raiseFailure(BAD_FILE_NAME);
  std::string out;
  size_t dot = std::string::npos;
  for (char c : component) {
    if (c == '.') {
      if (dot != std::string::npos) raiseFailure(BAD_FILE_NAME);
      dot = out.size();
      out += c;
    } else if (dot == std::string::npos && out.size() == NAME_WIDTH) {
      dot = out.size();
      out += '.';
      out += c;
    } else if (dot == std::string::npos || out.size() - dot - 1 < EXTENSION_WIDTH) {
      out += c;
    }
  }
  // "FILE." becomes "FILE"; out is never empty here because the first character is always kept.
  if (out.back() == '.') out.pop_back();
  return out;
}

// The components of `text` (separators between them) added to `components`; true when the
// text ends with a separator, so that the path names a directory.
bool addComponents(std::string_view text, std::vector<std::string>& components) {
  size_t start = 0;
  // The test is <= so the piece after the last separator is visited; empty pieces from doubled or
  // trailing separators are skipped.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    const std::string_view component = text.substr(start, end - start);
    if (component == "..") {
      // The current directory's components are added first, so ".." can pop them: "..\\X" in
      // "\\WORK" gives "C:\\X".
      if (components.empty()) raiseFailure(BAD_FILE_NAME);
      components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(shapedComponent(component));
    }
    start = end + 1;
  }
  return !text.empty() && isSeparator(text.back());
}

std::string joined(std::string_view prefix, const std::vector<std::string>& components,
                   bool directory) {
  std::string path(prefix);
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) path += '\\';
    path += components[i];
  }
  if (directory && !components.empty()) path += '\\';
  return path;
}

}  // namespace

NormalisedPath normalisePath(std::string_view name,
                             std::optional<std::string_view> currentDirectory) {
  name = withoutTrailingBlanks(name);
  const bool network = name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]);
  std::vector<std::string> components;
  bool directory = false;
  if (network) {
    directory = addComponents(checkedCharacters(name.substr(2)), components);
  } else {
    if (name.size() >= 2 && name[1] == ':') {
      if (name[0] != 'C' && name[0] != 'c') raiseFailure(DEVICE_UNAVAILABLE);
      name.remove_prefix(2);
    }
    if (name.empty() || !isSeparator(name.front())) {
      if (!currentDirectory) raiseFailure(DEVICE_UNAVAILABLE);
      addComponents(checkedCharacters(*currentDirectory), components);
    }
    // An empty name, as with "C:" alone, names the current directory, so the result ends in a
    // backslash.
    directory = addComponents(checkedCharacters(name), components) || name.empty();
  }

  NormalisedPath result;
  // Example: "data\\..\\report.text" in "\\WORK" gives "C:\\WORK\\REPORT.TEX".
  result.path = joined(network ? "\\\\" : "C:\\", components, directory);
  if (result.path.size() > MAX_PATH_LENGTH) raiseFailure(BAD_FILE_NAME);
  if (!directory && !components.empty()) {
    result.pattern = components.back().find_first_of("*?") != std::string::npos;
  }
  return result;
}

DosPathParts splitNormalisedPath(std::string_view path) {
  DosPathParts parts;
  parts.network = path.starts_with("\\\\");
  path.remove_prefix(
      std::min(path.size(), parts.network ? size_t{2} : size_t{3}));  // drops \\ or C:\ in front
  for (size_t start = 0;;) {
    const size_t end = path.find('\\', start);
    // Example: "C:\\WORK\\X.TXT" gives directories {"WORK"} and last "X.TXT"; "C:\\" gives no
    // directories and an empty last.
    if (end == std::string_view::npos) {
      parts.last = path.substr(start);
      return parts;
    }
    parts.directories.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace kelvo
