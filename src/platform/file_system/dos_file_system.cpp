#include "platform/file_system/dos_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/failure.h"
#include "platform/devices/device_sink.h"
#include "platform/devices/ports.h"
#include "platform/file_system/dos_names.h"
#include "platform/file_system/host_files.h"

namespace kelvo {
namespace {

bool sameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// Opens the node that `known` describes at `hostPath`. The open does not wait (a FIFO or a
// serial line without carrier would make it wait) and the descriptor is then made blocking.
// Returns -1 with `error` set on a refusal; another node found at the path is refused (EACCES).
int openKnownNode(const std::string& hostPath, int flags, const struct stat& known, int& error) {
  const int fd = ::open(hostPath.c_str(), flags | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !sameNode(opened, known)) {
    ::close(fd);
    error = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A normal file for the directory search: a regular file (links followed) whose name does not
// begin with a dot. An I/O error of the disk raises DEVICE_IO_ERROR.
bool isNormalFile(const std::string& directory, const DirectoryEntry& entry) {
  if (entry.hostName.front() == '.') return false;
  struct stat node;
  if (stat(hostChildPath(directory, entry.hostName).c_str(), &node) != 0) {
    if (errno == EIO) raiseFailure(DEVICE_IO_ERROR);
    return false;
  }
  return S_ISREG(node.st_mode);
}

// What a DOS device's refusal of a write means. The Linux printer drivers tell a printer out of
// paper (ENOSPC) and one off line or failing (EIO) apart; other refusals are device I/O errors.
FailureCode printerRefusal(int error) {
  switch (error) {
    case ENOSPC: return OUT_OF_PAPER;
    case EIO: return DEVICE_FAULT;
    default: return DEVICE_IO_ERROR;
  }
}
FailureCode serialRefusal(int /*error*/) { return DEVICE_IO_ERROR; }

// Opens a host character device for writing, in raw mode. A node that is absent or no
// character device, or that no driver serves, is unavailable (DEVICE_UNAVAILABLE).
std::unique_ptr<ByteSink> openCharacterDevice(const std::string& hostPath, DeviceRefusal refusal) {
  struct stat known;
  if (stat(hostPath.c_str(), &known) != 0 || !S_ISCHR(known.st_mode))
    raiseFailure(DEVICE_UNAVAILABLE);
  int error = 0;
  const int fd = openKnownNode(hostPath, O_WRONLY, known, error);
  if (fd < 0) {
    raiseFailure(error == ENXIO || error == ENODEV || error == ENOENT ? DEVICE_UNAVAILABLE
                                                                      : reportOpenFailure(error));
  }
  return rawDeviceSink(fd, refusal);
}

}  // namespace

std::optional<std::string> hostWorkingDirectory() {
  std::unique_ptr<char, decltype(&std::free)> directory(getcwd(nullptr, 0), std::free);
  if (!directory) return std::nullopt;
  return std::string(directory.get());
}

DosFileSystem::DosFileSystem(std::optional<std::string> workingDirectory,
                             std::string deviceDirectory)
    : workingDirectory_(std::move(workingDirectory)),
      deviceDirectory_(std::move(deviceDirectory)) {}

std::optional<std::string> DosFileSystem::currentDirectory() {
  if (!currentDirectory_) {
    currentDirectory_.emplace(workingDirectory_ ? directories_.dosForm(*workingDirectory_)
                                                : std::nullopt);
  }
  return *currentDirectory_;
}

NormalisedPath DosFileSystem::normalise(std::string_view name) {
  const std::optional<std::string> current = currentDirectory();
  return normalisePath(name, current ? std::optional<std::string_view>(*current) : std::nullopt);
}

bool DosFileSystem::inputPresent(std::string_view inputPath) {
  const DosPathParts parts = splitNormalisedPath(normalise(inputPath).path);
  if (parts.network) return false;
  const ResolvedDirectory directory = directories_.resolve(parts.directories);
  if (directory.failure == DEVICE_IO_ERROR) raiseFailure(DEVICE_IO_ERROR);
  if (directory.listing == nullptr) return false;
  const std::string pattern = parts.last.empty() ? "*.*" : parts.last;
  if (dosDeviceName(pattern)) return false;
  for (const DirectoryEntry& entry : directory.listing->entries) {
    if (matchesPattern(pattern, entry.dosName) && isNormalFile(directory.hostPath, entry))
      return true;
  }
  return false;
}

// The parts of a file's name and its directory, found on the host. Raises BAD_FILE_NAME_OR_NUMBER
// for an empty name, BAD_FILE_NAME for a refused name or a pattern, PATH_NOT_FOUND for a network
// name or a missing directory, the directory's own failure, and ACCESS_ERROR when the name is the
// directory itself.
std::pair<DosPathParts, ResolvedDirectory> DosFileSystem::locate(std::string_view name) {
  if (name.empty()) raiseFailure(BAD_FILE_NAME_OR_NUMBER);
  const NormalisedPath path = normalise(name);
  if (path.pattern) raiseFailure(BAD_FILE_NAME);
  DosPathParts parts = splitNormalisedPath(path.path);
  if (parts.network) raiseFailure(PATH_NOT_FOUND);
  ResolvedDirectory directory = directories_.resolve(parts.directories);
  if (directory.failure != 0) raiseFailure(directory.failure);
  if (parts.last.empty()) raiseFailure(ACCESS_ERROR);
  return {std::move(parts), std::move(directory)};
}

std::unique_ptr<ByteSource> DosFileSystem::openInput(std::string_view inputPath) {
  const auto [parts, directory] = locate(inputPath);
  // A device name is never a normal file, so never the input.
  const DirectoryEntry* entry =
      dosDeviceName(parts.last) ? nullptr : directory.listing->findDos(parts.last);
  if (entry == nullptr) raiseFailure(FILE_NOT_FOUND);

  const std::string hostPath = hostChildPath(directory.hostPath, entry->hostName);
  struct stat known;
  if (stat(hostPath.c_str(), &known) != 0) raiseFailure(inputOpenFailure(errno));
  if (!S_ISREG(known.st_mode)) raiseFailure(ACCESS_ERROR);
  int error = 0;
  const int fd = openKnownNode(hostPath, O_RDONLY, known, error);
  if (fd < 0) raiseFailure(inputOpenFailure(error));
  if (lockedByOther(fd, F_RDLCK)) {
    ::close(fd);
    raiseFailure(PERMISSION_DENIED);
  }
  input_.emplace(known.st_dev, known.st_ino);
  return hostFileSource(fd);
}

std::unique_ptr<ByteSink> DosFileSystem::openReport(std::string_view target) {
  const auto [parts, directory] = locate(target);
  if (const std::optional<DosDevice> device = dosDeviceName(parts.last)) return openDevice(*device);

  // Read the directory again: a file made since it was first read is emptied, not made twice.
  directories_.forget(directory.hostPath);
  FailureCode failure = NO_FAILURE;
  const DirectoryListing* listing = directories_.listing(directory.hostPath, failure);
  if (listing == nullptr) raiseFailure(failure);
  if (const DirectoryEntry* entry = listing->findDos(parts.last)) {
    return openReportFile(hostChildPath(directory.hostPath, entry->hostName));
  }
  std::unique_ptr<ByteSink> sink = createReportFile(hostChildPath(directory.hostPath, parts.last));
  directories_.forget(directory.hostPath);
  return sink;
}

std::unique_ptr<ByteSink> DosFileSystem::openDevice(const DosDevice& device) {
  switch (device.kind) {
    case DosDevice::Kind::nul: return discardingSink();
    case DosDevice::Kind::console:
      return nullptr;  // the console's own device, written by the console
    case DosDevice::Kind::printer:
      return openCharacterDevice(printerDevicePath(deviceDirectory_, device.unit), printerRefusal);
    case DosDevice::Kind::serial:
      return openCharacterDevice(serialDevicePath(deviceDirectory_, device.unit), serialRefusal);
  }
  raiseFailure(DEVICE_UNAVAILABLE);
}

// An existing entry: only a regular file that is not the input file and not read-only, with no
// lock of another process on it, is opened, and only then emptied.
std::unique_ptr<ByteSink> DosFileSystem::openReportFile(const std::string& hostPath) {
  struct stat known;
  if (stat(hostPath.c_str(), &known) != 0) {
    // A link to nothing: writing through it would make a file the name does not show.
    raiseFailure(errno == ENOENT ? ACCESS_ERROR : reportOpenFailure(errno));
  }
  if (!S_ISREG(known.st_mode)) raiseFailure(ACCESS_ERROR);
  if (input_ && known.st_dev == input_->first && known.st_ino == input_->second)
    raiseFailure(ACCESS_ERROR);
  // No write permission for anyone is the read-only attribute, which holds for root as well.
  if ((known.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) raiseFailure(ACCESS_ERROR);
  int error = 0;
  const int fd = openKnownNode(hostPath, O_WRONLY, known, error);
  if (fd < 0) raiseFailure(reportOpenFailure(error));
  if (lockedByOther(fd, F_WRLCK)) {
    ::close(fd);
    raiseFailure(PERMISSION_DENIED);
  }
  if (ftruncate(fd, 0) != 0) {
    error = errno;
    ::close(fd);
    raiseFailure(reportOpenFailure(error));
  }
  return diskFileSink(fd);
}

// A new file under its DOS name; O_EXCL so that nothing that appeared meanwhile, a link
// included, is followed or emptied.
std::unique_ptr<ByteSink> DosFileSystem::createReportFile(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) raiseFailure(reportOpenFailure(errno));
  return diskFileSink(fd);
}

}  // namespace kelvo
