/*
 * Reads host directories, names their entries the DOS way and keeps each listing for the rest of
 * the run. listing reads a directory through readHostNames, and listingOf sorts the host names and
 * builds their DOS names with dosNames. The result is then cached by host path. resolve walks DOS
 * directory components down from "/" through these listings, and dosForm walks a host path the
 * same way, matching by host name. Only successful reads are cached; forget removes one so the
 * next call reads it again.
 */
#include "platform/file_system/host_directories.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/file_system/dos_names.h"

namespace kelvo {
namespace {

FailureCode listingFailure(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return ACCESS_ERROR;
    case EMFILE:
    case ENFILE: return TOO_MANY_FILES;
    case EIO: return DEVICE_IO_ERROR;
    default: return PATH_NOT_FOUND;  // ENOENT, ENOTDIR, a loop of links
  }
}

// The host names in a directory, or the failure code of reading it.
FailureCode readHostNames(const std::string& directory, std::vector<std::string>& names) {
  // The unique_ptr calls closedir on every return from the loop.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) return listingFailure(errno);
  for (;;) {
    // readdir returns nullptr both at the end and on an error; only a changed errno tells them
    // apart.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) return errno == 0 ? NO_FAILURE : listingFailure(errno);
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
}

DirectoryListing listingOf(std::vector<std::string> hostNames) {
  // Sorted order is what findHost's binary search needs.
  std::sort(hostNames.begin(), hostNames.end());
  std::vector<std::string> dos = dosNames(hostNames);
  DirectoryListing listing;
  listing.entries.reserve(hostNames.size());
  listing.byDosName.reserve(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i) {
    // dosNames gives no DOS name twice, so each entry gets its own key, an index into entries,
    // which is filled in the same order.
    listing.byDosName.emplace(dos[i], i);
    listing.entries.push_back({std::move(hostNames[i]), std::move(dos[i])});
  }
  return listing;
}

}  // namespace

const DirectoryEntry* DirectoryListing::findDos(const std::string& dosName) const {
  const auto found = byDosName.find(dosName);
  return found == byDosName.end() ? nullptr : &entries[found->second];
}

const DirectoryEntry* DirectoryListing::findHost(std::string_view hostName) const {
  const auto found = std::lower_bound(
      entries.begin(), entries.end(), hostName,
      [](const DirectoryEntry& e, std::string_view name) { return e.hostName < name; });
  return found != entries.end() && found->hostName == hostName ? &*found : nullptr;
}

std::string hostChildPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // "/" with "work" gives "/work", not "//work".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

const DirectoryListing* HostDirectories::listing(const std::string& hostDirectory,
                                                 FailureCode& failure) {
  const auto known = read_.find(hostDirectory);
  // Pointers handed out stay valid as more directories are added, since unordered_map keeps its
  // elements in place on rehash; only forget invalidates them.
  if (known != read_.end()) return &known->second;
  std::vector<std::string> names;
  failure = readHostNames(hostDirectory, names);
  // Failures are not stored, so a directory that could not be read is tried again on the next
  // call.
  if (failure != 0) return nullptr;
  return &read_.emplace(hostDirectory, listingOf(std::move(names))).first->second;
}

void HostDirectories::forget(const std::string& hostDirectory) { read_.erase(hostDirectory); }

ResolvedDirectory HostDirectories::resolve(const std::vector<std::string>& dosDirectories) {
  ResolvedDirectory resolved{"/"};
  resolved.listing = listing(resolved.hostPath, resolved.failure);
  for (const std::string& component : dosDirectories) {
    if (resolved.listing == nullptr) break;
    const DirectoryEntry* entry = resolved.listing->findDos(component);
    if (entry == nullptr) {
      resolved.listing = nullptr;
      resolved.failure = PATH_NOT_FOUND;
      break;
    }
    resolved.hostPath = hostChildPath(resolved.hostPath, entry->hostName);
    // When the entry is a file rather than a directory, this listing fails with ENOTDIR, which
    // listingFailure maps to PATH_NOT_FOUND.
    resolved.listing = listing(resolved.hostPath, resolved.failure);
  }
  return resolved;
}

std::optional<std::string> HostDirectories::dosForm(std::string_view hostDirectory) {
  if (hostDirectory.empty() || hostDirectory.front() != '/') return std::nullopt;
  std::string directory = "/";
  std::string dos;
  size_t start = 1;
  while (start < hostDirectory.size()) {
    size_t end = std::min(hostDirectory.find('/', start), hostDirectory.size());
    const std::string_view name = hostDirectory.substr(start, end - start);
    start = end + 1;
    // Empty components from "//" or a trailing slash are skipped, so "/home//user/" gives the same
    // result as "/home/user", such as "\\HOME\\USER".
    if (name.empty()) continue;
    FailureCode failure = NO_FAILURE;
    const DirectoryListing* list = listing(directory, failure);
    const DirectoryEntry* entry = list == nullptr ? nullptr : list->findHost(name);
    if (entry == nullptr) return std::nullopt;
    dos += "\\" + entry->dosName;
    directory = hostChildPath(directory, name);
  }
  // The root has no components and gets "\\".
  return dos.empty() ? "\\" : dos;
}

}  // namespace kelvo
