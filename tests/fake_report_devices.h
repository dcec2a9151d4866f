// Memory report devices for tests: ports and report files that record the bytes they received
// and can refuse a byte or fail to close.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "platform/devices/ports.h"
#include "platform/file_system/file_system.h"

namespace kelvo {

struct FakeDevice {
  bool present = true;
  std::string received;
  long refuseAt = -1;  // index of the byte refused, -1 for none
  int opened = 0;
  bool closed = false;
  int closeFailure = 0;  // failure code closing raises, 0 for none
  std::string settings;  // a serial port's settings text as given
};

// Writes into a FakeDevice the way the ports promise: a refused byte closes and raises.
class FakeDeviceWriter final : public ByteSink {
 public:
  FakeDeviceWriter(FakeDevice& device, int refusedCode) : device_(device), code_(refusedCode) {}
  void write(std::string_view bytes) override {
    for (char byte : bytes) {
      if (static_cast<long>(device_.received.size()) == device_.refuseAt) {
        device_.closed = true;
        raiseFailure(static_cast<FailureCode>(code_));
      }
      device_.received += byte;
    }
  }
  void close() override {
    if (device_.closed) return;
    device_.closed = true;
    if (device_.closeFailure != 0) raiseFailure(static_cast<FailureCode>(device_.closeFailure));
  }

 private:
  FakeDevice& device_;
  int code_;
};

class FakePorts final : public Ports {
 public:
  FakeDevice printers[3];
  FakeDevice serials[2];
  FakeDevice console;
  bool consoleIsDisplay = false;  // standard output is the display: the console takes the bytes

  std::unique_ptr<ByteSink> openPrinter(int port) override { return open(printers[port - 1], 68); }
  std::unique_ptr<ByteSink> openSerial(int port, std::string_view settings) override {
    serials[port - 1].settings = settings;
    return open(serials[port - 1], 57);
  }
  std::unique_ptr<ByteSink> openConsoleOutput() override {
    if (consoleIsDisplay) return nullptr;
    return open(console, 57);
  }

 private:
  static std::unique_ptr<ByteSink> open(FakeDevice& device, int refusedCode) {
    if (!device.present) raiseFailure(DEVICE_UNAVAILABLE);
    ++device.opened;
    return std::make_unique<FakeDeviceWriter>(device, refusedCode);
  }
};

// A file system that holds only report files, as memory devices, and the console device; it
// records the targets it was asked for.
class FakeReportFiles final : public FileSystem {
 public:
  FakeDevice file;
  std::vector<std::string> opened;
  std::optional<std::string> consoleDevice;  // a target that names the console device CON

  bool inputPresent(std::string_view /*inputPath*/) override { return false; }
  std::unique_ptr<ByteSource> openInput(std::string_view /*inputPath*/) override {
    raiseFailure(FILE_NOT_FOUND);
  }

  std::unique_ptr<ByteSink> openReport(std::string_view target) override {
    opened.emplace_back(target);
    if (!file.present) raiseFailure(PATH_NOT_FOUND);
    if (target == consoleDevice) return nullptr;
    ++file.opened;
    return std::make_unique<FakeDeviceWriter>(file, 57);
  }
};

}  // namespace kelvo
