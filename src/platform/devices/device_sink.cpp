#include "platform/devices/device_sink.h"

#include <unistd.h>

#include <cerrno>

#include "base/write_all.h"

namespace kelvo {
namespace {

class DeviceSink final : public ByteSink {
 public:
  DeviceSink(int fd, DeviceRefusal refusal, std::optional<termios> settingsToRestore)
      : fd_(fd), refusal_(refusal), settingsToRestore_(settingsToRestore) {}
  DeviceSink(const DeviceSink&) = delete;  // a copy would close the device twice
  DeviceSink& operator=(const DeviceSink&) = delete;
  ~DeviceSink() override { release(); }

  void write(std::string_view bytes) override {
    if (fd_ < 0) return;
    if (const int error = writeAll(fd_, bytes)) {
      release();
      raiseFailure(refusal_(error));
    }
  }

  // Everything written has left the device when this returns.
  void close() override {
    if (fd_ < 0) return;
    int drained = 0;
    if (settingsToRestore_) {
      int result = 0;
      do result = tcdrain(fd_);
      while (result != 0 && errno == EINTR);
      if (result != 0) drained = errno;
    }
    const int closed = release();
    if (drained != 0 || closed != 0) raiseFailure(refusal_(drained != 0 ? drained : closed));
  }

 private:
  // Gives back the settings and closes; returns the errno of a failed close, else 0.
  int release() {
    if (fd_ < 0) return 0;
    if (settingsToRestore_) tcsetattr(fd_, TCSANOW, &*settingsToRestore_);
    // Linux releases the descriptor even when close reports EINTR.
    const int closed = ::close(fd_) == 0 || errno == EINTR ? 0 : errno;
    fd_ = -1;
    return closed;
  }

  int fd_;
  DeviceRefusal refusal_;
  std::optional<termios> settingsToRestore_;
};

}  // namespace

std::unique_ptr<ByteSink> deviceSink(int fd, DeviceRefusal refusal,
                                     std::optional<termios> settingsToRestore) {
  return std::make_unique<DeviceSink>(fd, refusal, settingsToRestore);
}

std::unique_ptr<ByteSink> rawDeviceSink(int fd, DeviceRefusal refusal) {
  if (!isatty(fd)) return deviceSink(fd, refusal);
  termios earlier;
  if (tcgetattr(fd, &earlier) != 0) {
    ::close(fd);
    raiseFailure(DEVICE_IO_ERROR);
  }
  // Raw as cfmakeraw makes it, but the speed, parity and character size stay the port's.
  termios raw = earlier;
  cfmakeraw(&raw);
  raw.c_cflag = earlier.c_cflag;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    tcsetattr(fd, TCSANOW, &earlier);
    ::close(fd);
    raiseFailure(DEVICE_IO_ERROR);
  }
  return deviceSink(fd, refusal, earlier);
}

}  // namespace kelvo
