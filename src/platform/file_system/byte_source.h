// A file opened for reading, as the line reader sees it.
#pragma once

#include <cstddef>

namespace kelvo {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer`; returns 0 only at the physical end. A read
  // error closes the file and raises its failure (PERMISSION_DENIED for a sharing or lock
  // violation, else ACCESS_ERROR).
  virtual size_t read(char* buffer, size_t capacity) = 0;
  // Closes the file; later calls do nothing.
  virtual void close() = 0;
};

}  // namespace kelvo
