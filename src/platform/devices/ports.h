// The printer ports, the serial ports and the system's direct console output, as report targets
// reach them. Every byte written reaches the device at once; nothing is buffered.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system/byte_sink.h"

namespace kelvo {

class Ports {
 public:
  virtual ~Ports() = default;
  // Opens printer port `port` (1 to 3) for writing; every write reaches the port at once.
  // An absent port raises DEVICE_UNAVAILABLE; a refused write closes the port and raises
  // DEVICE_UNAVAILABLE.
  virtual std::unique_ptr<ByteSink> openPrinter(int port) = 0;
  // Opens serial port `port` (1 or 2) with the settings text after the colon ("speed,parity,
  // data bits,stop bits", see readSerialSettings). Settings that cannot be applied raise
  // BAD_FILE_NAME; an absent port raises DEVICE_UNAVAILABLE; a refused write closes the port and
  // raises DEVICE_IO_ERROR "Device I/O error".
  virtual std::unique_ptr<ByteSink> openSerial(int port, std::string_view settings) = 0;
  // The system's direct console output. Standard output redirected: a sink that passes the
  // bytes to it unchanged (a refused write raises DEVICE_IO_ERROR; closing leaves standard output
  // open). Standard output the display: nullptr, as the console itself takes the bytes
  // (byte_sink.h).
  virtual std::unique_ptr<ByteSink> openConsoleOutput() = 0;
};

// The host node of printer port `port` (1 to 3) under `deviceDirectory`: usb/lp(port-1) when
// that is a character device, else lp(port-1).
std::string printerDevicePath(const std::string& deviceDirectory, int port);

// The host node of serial port `port` (1, 2, ...) under `deviceDirectory`: ttyS(port-1).
std::string serialDevicePath(const std::string& deviceDirectory, int port);

// Where the system's direct console output goes: standard output as it is, or (standard output
// being the terminal the console is shown on) the console.
enum class ConsoleOutput { StandardOutput, Display };

// The ports of this host, under /dev: printerDevicePath and serialDevicePath name their nodes,
// and a port whose node is not a character device is absent.
class HostPorts : public Ports {
 public:
  explicit HostPorts(ConsoleOutput consoleOutput = ConsoleOutput::StandardOutput)
      : consoleOutput_(consoleOutput) {}
  // Looks for the device nodes under `deviceDirectory` instead of /dev (tests point it at a
  // directory of links to a pseudo-terminal, /dev/null and /dev/full).
  explicit HostPorts(std::string deviceDirectory) : deviceDirectory_(std::move(deviceDirectory)) {}

  std::unique_ptr<ByteSink> openPrinter(int port) override;
  std::unique_ptr<ByteSink> openSerial(int port, std::string_view settings) override;
  std::unique_ptr<ByteSink> openConsoleOutput() override;

 private:
  ConsoleOutput consoleOutput_ = ConsoleOutput::StandardOutput;
  std::string deviceDirectory_ = "/dev";
};

}  // namespace kelvo
