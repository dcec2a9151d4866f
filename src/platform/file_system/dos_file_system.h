// The host file system seen through DOS: one drive C: whose root is the host root, host
// entries under their DOS names, DOS device names, and host refusals as failure codes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/file_system/dos_names.h"
#include "platform/file_system/dos_path.h"
#include "platform/file_system/file_system.h"
#include "platform/file_system/host_directories.h"

namespace kelvo {

// The host working directory (getcwd), or std::nullopt when the host cannot tell it.
std::optional<std::string> hostWorkingDirectory();

class DosFileSystem : public FileSystem {
 public:
  // The file system seen from `workingDirectory` (the current directory of C:, an absolute
  // host path; std::nullopt when unknown). The devices PRN, LPTn, AUX and COMn are looked for
  // under `deviceDirectory`.
  explicit DosFileSystem(std::optional<std::string> workingDirectory = hostWorkingDirectory(),
                         std::string deviceDirectory = "/dev");

  bool inputPresent(std::string_view inputPath) override;
  std::unique_ptr<ByteSource> openInput(std::string_view inputPath) override;
  std::unique_ptr<ByteSink> openReport(std::string_view target) override;

  // The current directory of C: in DOS form ("\\" for the root), std::nullopt when unknown.
  std::optional<std::string> currentDirectory();

 private:
  NormalisedPath normalise(std::string_view name);
  std::pair<DosPathParts, ResolvedDirectory> locate(std::string_view name);
  std::unique_ptr<ByteSink> openDevice(const DosDevice& device);
  std::unique_ptr<ByteSink> openReportFile(const std::string& hostPath);
  std::unique_ptr<ByteSink> createReportFile(const std::string& hostPath);

  std::optional<std::string> workingDirectory_;
  std::string deviceDirectory_;
  HostDirectories directories_;
  std::optional<std::optional<std::string>> currentDirectory_;  // worked out on first use
  // The file openInput opened last (device and inode), never to be written.
  std::optional<std::pair<dev_t, ino_t>> input_;
};

}  // namespace kelvo
