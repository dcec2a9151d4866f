#include "platform/devices/ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "base/write_all.h"
#include "platform/devices/device_sink.h"
#include "platform/devices/serial_line.h"

namespace kelvo {
namespace {

// Standard output as the system's direct console output; it stays open when closed.
class StandardOutputSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    if (writeAll(STDOUT_FILENO, bytes) != 0) raiseFailure(DEVICE_IO_ERROR);
  }
  void close() override {}
};

bool isCharacterDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// Opens a device node for writing. A node that is not a character device, or that will not
// open, is an absent port (DEVICE_UNAVAILABLE); no descriptor left is TOO_MANY_FILES.
int openDevice(const std::string& path, int extraFlags) {
  if (!isCharacterDevice(path)) raiseFailure(DEVICE_UNAVAILABLE);
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | extraFlags);
  if (fd < 0)
    raiseFailure(errno == EMFILE || errno == ENFILE ? TOO_MANY_FILES : DEVICE_UNAVAILABLE);
  return fd;
}

// Applies the settings to an open serial line and returns the settings it had: a device that
// is no serial line is absent (DEVICE_UNAVAILABLE); settings the driver refuses are BAD_FILE_NAME.
termios applySerialSettings(int fd, const SerialSettings& settings) {
  termios earlier{};
  if (tcgetattr(fd, &earlier) != 0) {
    ::close(fd);
    raiseFailure(DEVICE_UNAVAILABLE);
  }
  const termios asked = serialLineSettings(earlier, settings);
  // A driver may quietly put a speed it cannot give to another one: read the speed back. (The
  // frame is not compared: a pseudo-terminal always keeps 8 bits without parity.)
  termios taken{};
  if (tcsetattr(fd, TCSANOW, &asked) != 0 || tcgetattr(fd, &taken) != 0 ||
      cfgetospeed(&taken) != cfgetospeed(&asked)) {
    tcsetattr(fd, TCSANOW, &earlier);
    ::close(fd);
    raiseFailure(BAD_FILE_NAME);
  }
  return earlier;
}

}  // namespace

std::string printerDevicePath(const std::string& deviceDirectory, int port) {
  const std::string number = std::to_string(port - 1);
  const std::string usbPrinter = deviceDirectory + "/usb/lp" + number;
  return isCharacterDevice(usbPrinter) ? usbPrinter : deviceDirectory + "/lp" + number;
}

std::string serialDevicePath(const std::string& deviceDirectory, int port) {
  return deviceDirectory + "/ttyS" + std::to_string(port - 1);
}

std::unique_ptr<ByteSink> HostPorts::openPrinter(int port) {
  const int fd = openDevice(printerDevicePath(deviceDirectory_, port), 0);
  return deviceSink(fd, [](int) { return DEVICE_UNAVAILABLE; });
}

std::unique_ptr<ByteSink> HostPorts::openSerial(int port, std::string_view settings) {
  const SerialSettings wanted = readSerialSettings(settings);
  // Opened without waiting for a carrier; once the line ignores the modem lines, writes may
  // block again as usual.
  const int fd = openDevice(serialDevicePath(deviceDirectory_, port), O_NONBLOCK);
  const termios earlier = applySerialSettings(fd, wanted);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return deviceSink(
      fd, [](int) { return DEVICE_IO_ERROR; }, earlier);
}

std::unique_ptr<ByteSink> HostPorts::openConsoleOutput() {
  if (consoleOutput_ == ConsoleOutput::Display) return nullptr;
  return std::make_unique<StandardOutputSink>();
}

}  // namespace kelvo
