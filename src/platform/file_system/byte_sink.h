// A file or device opened for writing a report.
//
// The console is no sink of this layer: it belongs to the text console above. Where a report
// file or device is the console itself (the DOS device CON, or the system's console output
// while standard output is the display), opening it gives no sink (nullptr), and the caller
// writes the bytes on the console.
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
