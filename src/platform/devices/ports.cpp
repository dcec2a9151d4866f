#include "platform/devices/ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/devices/serial_line.h"
#include "base/failure.h"

namespace kelvo {
namespace {


// Writes all of `bytes` to `fd`, retrying short writes; false when the device refuses.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A printer or serial device opened for writing. Every byte is written by itself, so that a
// refused byte is known exactly and nothing waits in a buffer of ours. A serial line is
// drained at close and given back the settings it had before it was opened.
class DeviceWriter final : public ByteSink {
 public:
  DeviceWriter(int fd, FailureCode refusedCode, std::optional<termios> lineToRestore = std::nullopt)
      : fd_(fd), refusedCode_(refusedCode), lineToRestore_(lineToRestore) {}
  ~DeviceWriter() override { release(); }

  void write(std::string_view bytes) override {
    for (const char& byte : bytes) {
      if (!writeAll(fd_, std::string_view(&byte, 1))) {
        release();
        raiseFailure(refusedCode_);
      }
    }
  }

  // Everything written has left the port when this returns.
  void close() override {
    if (fd_ < 0) return;
    int drained = 0;
    if (lineToRestore_) {
      do drained = tcdrain(fd_);
      while (drained != 0 && errno == EINTR);
    }
    const bool closed = release();
    if (drained != 0 || !closed) raiseFailure(refusedCode_);
  }

 private:
  bool release() {
    if (fd_ < 0) return true;
    if (lineToRestore_) tcsetattr(fd_, TCSANOW, &*lineToRestore_);
    // Linux closes the descriptor even when close reports EINTR.
    const bool closed = ::close(fd_) == 0 || errno == EINTR;
    fd_ = -1;
    return closed;
  }

  int fd_;
  FailureCode refusedCode_;
  std::optional<termios> lineToRestore_;
};

// Standard output as the system's direct console output; it stays open when closed.
class ConsoleOutput final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    if (!writeAll(STDOUT_FILENO, bytes)) raiseFailure(DEVICE_IO_ERROR);
  }
  void close() override {}
};

bool isCharacterDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// Opens a device node for writing. A node that is not a character device, or that will not
// open, is an absent port (68); no descriptor left is 67.
int openDevice(const std::string& path, int extraFlags) {
  if (!isCharacterDevice(path)) raiseFailure(DEVICE_UNAVAILABLE);
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | extraFlags);
  if (fd < 0)
    raiseFailure(errno == EMFILE || errno == ENFILE ? TOO_MANY_FILES : DEVICE_UNAVAILABLE);
  return fd;
}

// Applies the settings to an open serial line and returns the settings it had: a device that
// is no serial line is absent (68); settings the driver refuses are 64.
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
  return std::make_unique<DeviceWriter>(fd, DEVICE_UNAVAILABLE);
}

std::unique_ptr<ByteSink> HostPorts::openSerial(int port, std::string_view settings) {
  const SerialSettings wanted = readSerialSettings(settings);
  // Opened without waiting for a carrier; once the line ignores the modem lines, writes may
  // block again as usual.
  const int fd = openDevice(serialDevicePath(deviceDirectory_, port), O_NONBLOCK);
  const termios earlier = applySerialSettings(fd, wanted);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<DeviceWriter>(fd, DEVICE_IO_ERROR, earlier);
}

std::unique_ptr<ByteSink> HostPorts::openConsoleOutput() {
  return std::make_unique<ConsoleOutput>();
}

}  // namespace kelvo
