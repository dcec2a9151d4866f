// A file opened for reading, as the line reader sees it.
#pragma once

#include <cstddef>
#include <cstdint>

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
  // The size of a file whose bytes can also be read at any place (readAt), by several threads at
  // once; -1 for a source that is only read in order (a pipe, a device).
  virtual int64_t placedSize() const { return -1; }
  // Reads up to `capacity` bytes from `offset` without moving the place of `read`; returns 0
  // only at the physical end. A read error raises as `read` does but leaves the file open for
  // the other threads. Only for a source with a placedSize.
  virtual size_t readAt(char* /*buffer*/, size_t /*capacity*/, int64_t /*offset*/) { return 0; }
};

}  // namespace kelvo
