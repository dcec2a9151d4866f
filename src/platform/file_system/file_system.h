// The file system as the program sees it: DOS names, the presence check of the input file,
// and opening the input file and a report file or device.
#pragma once

#include <memory>
#include <string_view>

#include "platform/file_system/byte_sink.h"
#include "platform/file_system/byte_source.h"

namespace kelvo {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when the input file can be found: the name is normalised (a refused name raises
  // BAD_FILE_NAME or DEVICE_UNAVAILABLE), a name ending in a backslash becomes the pattern *.* of
  // that directory, and a normal file must match (wildcards allowed). Every other outcome is false;
  // only a fault of the disk raises (DEVICE_IO_ERROR).
  virtual bool inputPresent(std::string_view inputPath) = 0;

  // Opens the input file for reading. Raises BAD_FILE_NAME for a refused name or a pattern,
  // DEVICE_UNAVAILABLE for an unknown drive, PATH_NOT_FOUND for a missing directory, TOO_MANY_FILES
  // when no handle is left, PERMISSION_DENIED when another process holds a lock that excludes
  // reading, ACCESS_ERROR when access is refused (a directory named with a trailing backslash among
  // them), FILE_NOT_FOUND for a missing file or any other refusal.
  virtual std::unique_ptr<ByteSource> openInput(std::string_view inputPath) = 0;

  // Opens a report target that is a DOS path (a file or a DOS device name) for writing: a
  // new file is created, an existing one emptied once every check has passed. The device CON,
  // in any directory, gives nullptr: it is the console (byte_sink.h). Raises with the report
  // writer's codes (BAD_FILE_NAME, DEVICE_UNAVAILABLE, PATH_NOT_FOUND, TOO_MANY_FILES,
  // ACCESS_ERROR, PERMISSION_DENIED, DEVICE_IO_ERROR); the input file is never a target
  // (ACCESS_ERROR).
  virtual std::unique_ptr<ByteSink> openReport(std::string_view target) = 0;
};

}  // namespace kelvo
