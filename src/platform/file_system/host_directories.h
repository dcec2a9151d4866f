// The host's directories as DOS sees them: each entry under its DOS name, each directory read
// once per run, and DOS paths resolved to host paths component by component.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/failure.h"

namespace kelvo {

struct DirectoryEntry {
  std::string hostName;
  std::string dosName;
};

// The entries of one host directory ("." and ".." left out), in ascending byte order of host
// names, findable by DOS name and by host name.
struct DirectoryListing {
  std::vector<DirectoryEntry> entries;
  std::unordered_map<std::string, size_t> byDosName;

  const DirectoryEntry* findDos(const std::string& dosName) const;
  const DirectoryEntry* findHost(std::string_view hostName) const;
};

// The host directory `directory` joined with the entry `name` ("/" + name for the root).
std::string hostChildPath(std::string_view directory, std::string_view name);

// The host directory a DOS path leads to, or the failure code that stops it: PATH_NOT_FOUND for a
// directory on the way that is missing or not a directory, ACCESS_ERROR when one cannot be read,
// TOO_MANY_FILES when no descriptor is left, DEVICE_IO_ERROR for an I/O error.
struct ResolvedDirectory {
  std::string hostPath;
  const DirectoryListing* listing = nullptr;
  FailureCode failure = NO_FAILURE;
};

// The host directories read so far; a directory is read and named once, so that a large one
// costs one listing and one sort per run.
class HostDirectories {
 public:
  // The listing of a host directory, read on first use. On failure returns nullptr and sets
  // `failure` as ResolvedDirectory describes.
  const DirectoryListing* listing(const std::string& hostDirectory, FailureCode& failure);

  // Drops what was read of a directory (it has changed), so that the next use reads it again.
  // Pointers to its old listing become invalid.
  void forget(const std::string& hostDirectory);

  // Follows the DOS directory components from the host root "/", each looked up by DOS name.
  ResolvedDirectory resolve(const std::vector<std::string>& dosDirectories);

  // The DOS form of an absolute host directory path: each component replaced by its DOS name,
  // "\\" for the root; std::nullopt when a directory on the way cannot be read or named.
  std::optional<std::string> dosForm(std::string_view hostDirectory);

 private:
  std::unordered_map<std::string, DirectoryListing> read_;
};

}  // namespace kelvo
