// A file or device opened for writing a report.
#pragma once

#include <string_view>

namespace kelvo {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes the bytes (a disk file gathers them in its 512-byte buffer; a device gets them at
  // once). A failure closes the sink first and raises its failure code.
  virtual void write(std::string_view bytes) = 0;
  // Writes out what is still buffered and closes; later calls do nothing. Raises on failure.
  virtual void close() = 0;
};

}  // namespace kelvo
