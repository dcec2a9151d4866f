// DOS path names: a typed file name put into its full form, and that form taken apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// The full DOS path of a name, such as "C:\\WORK\\MAIN\\NAME.TXT", or "\\\\SERVER\\SHARE\\X"
// for a network name. A path ending in a backslash ("C:\\" for the root) names a directory
// (its last component is empty). `pattern` is set when the last component holds `*` or `?`.
struct NormalisedPath {
  std::string path;
  bool pattern = false;
};

// Turns a file name into its full DOS path, pure. `currentDirectory` is the current directory
// of drive C: in DOS form without the drive ("\\WORK\\MAIN"; "\\" or "" for the root), or
// std::nullopt when the system cannot tell it. Trailing blanks and 00h are removed; letters a
// to z are upper-cased; `.` and `..` components are resolved; a component longer than 8
// characters without a dot gets one inserted after the eighth; an extension keeps its first 3
// characters. Raises DEVICE_UNAVAILABLE for a drive other than C: or, for a name relative to the
// current directory, an unknown current directory; raises BAD_FILE_NAME for a refused character or
// component, a `..` above the root, or a result longer than 129 characters.
NormalisedPath normalisePath(std::string_view name,
                             std::optional<std::string_view> currentDirectory);

// A normalised path taken apart.
struct DosPathParts {
  bool network = false;
  std::vector<std::string> directories;  // the components before the last, from the root
  std::string last;                      // empty when the path names a directory
};

// Splits a path made by normalisePath.
DosPathParts splitNormalisedPath(std::string_view path);

}  // namespace kelvo
