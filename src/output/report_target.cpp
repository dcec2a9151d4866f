#include "output/report_target.h"

#include "base/dos_text.h"
#include "base/failure.h"
#include "output/console_device.h"
#include "output/text_console.h"
#include "platform/devices/ports.h"
#include "platform/file_system/file_system.h"

namespace kelvo {
namespace {

constexpr std::string_view CR_LF = "\r\n";
constexpr std::string_view CR_ALONE = "\r";

struct DeviceName {
  std::string_view name;
  TargetKind kind;
  int port;
};

constexpr DeviceName DEVICE_NAMES[] = {
    {"LPT1", TargetKind::Printer, 1}, {"LPT2", TargetKind::Printer, 2},
    {"LPT3", TargetKind::Printer, 3}, {"SCRN", TargetKind::Screen, 0},
    {"CONS", TargetKind::Console, 0}, {"COM1", TargetKind::Serial, 1},
    {"COM2", TargetKind::Serial, 2},  {"KYBD", TargetKind::Keyboard, 0},
    {"PIPE", TargetKind::Pipe, 0},
};
constexpr size_t DEVICE_NAME_LENGTH = 4;

// A file or device that takes the report's bytes as they are, with its own line end and no
// width: DOS paths and the system's console output redirected (CR LF), the serial ports (CR
// alone).
class PlainTarget final : public ReportTarget {
 public:
  PlainTarget(std::unique_ptr<ByteSink> device, std::string_view lineEnd)
      : device_(std::move(device)), lineEnd_(lineEnd) {}
  void item(std::string_view text, bool /*fromTemplate*/) override {
    if (!text.empty()) device_->write(text);
  }
  void lineEnd() override { device_->write(lineEnd_); }
  void close() override { device_->close(); }

 private:
  std::unique_ptr<ByteSink> device_;
  std::string_view lineEnd_;
};

// A printer port. Normal mode keeps the port's column (it starts at 0 when the port is opened,
// which happens once in a run): an LF goes out at once after every CR, and an LF arriving
// directly after such a CR is not sent again, so the report's CR LF reaches the printer once;
// a line breaks after 80 characters; and a text item that is not a template's text and does
// not fit on the rest of the line starts on a new line. Raw mode sends every byte unchanged.
class PrinterTarget final : public ReportTarget {
 public:
  PrinterTarget(std::unique_ptr<ByteSink> port, bool raw) : port_(std::move(port)), raw_(raw) {}

  void item(std::string_view text, bool fromTemplate) override {
    if (!raw_ && !fromTemplate && !fitsOnLine(text.size())) send('\r');
    for (char byte : text) send(byte);
  }
  void lineEnd() override {
    send('\r');
    send('\n');
  }
  void close() override { port_->close(); }

 private:
  static constexpr int WIDTH = 80;

  // The rest of the line takes an item of `length`; at column 0 every item starts as it is.
  bool fitsOnLine(size_t length) const {
    return column_ == 0 || length <= static_cast<size_t>(WIDTH - column_);
  }

  void send(char byte) {  // NOLINT(misc-no-recursion): one level deep, a CR at column 80
    if (raw_) {
      put(byte);
      return;
    }
    if (byte == '\n' && lfSentAfterCr_) {
      lfSentAfterCr_ = false;
      return;
    }
    lfSentAfterCr_ = false;
    put(byte);
    if (byte == '\r') {
      column_ = 0;
      put('\n');
      lfSentAfterCr_ = true;
    } else if (static_cast<unsigned char>(byte) >= 32) {
      if (++column_ == WIDTH) send('\r');
    } else if (byte == '\b' && column_ > 0) {
      --column_;
    }
  }
  void put(char byte) { port_->write(std::string_view(&byte, 1)); }

  std::unique_ptr<ByteSink> port_;
  bool raw_;
  int column_ = 0;
  bool lfSentAfterCr_ = false;
};

// The console as a report target, from where the cursor stands. SCRN: writes through the text
// console: items that are not a template's text take the console's fit rule (as the printer's
// check before items, with the screen's 80 columns), template texts are written as they are,
// and CR alone ends a line, which the console takes as a line end. The console device (CON, and
// CONS: while standard output is the display) takes the report's bytes as DOS's console device
// does, with CR LF line ends. Wrapping and scrolling are the console's.
class ConsoleTarget final : public ReportTarget {
 public:
  enum class Rules { Screen, ConsoleDevice };

  ConsoleTarget(ConsoleState& console, Rules rules) : console_(console), rules_(rules) {}
  void item(std::string_view text, bool fromTemplate) override {
    if (rules_ == Rules::ConsoleDevice)
      writeConsoleDevice(console_, text);
    else if (fromTemplate)
      writeText(console_, text);
    else
      writeItem(console_, text);
  }
  void lineEnd() override {
    if (rules_ == Rules::ConsoleDevice)
      writeConsoleDevice(console_, CR_LF);
    else
      writeText(console_, CR_ALONE);
  }
  void close() override {}

 private:
  ConsoleState& console_;
  Rules rules_;
};

// A device or file with CR LF line ends, or the console device when opening it gave no sink.
std::unique_ptr<ReportTarget> crLfTarget(std::unique_ptr<ByteSink> sink, ConsoleState& console) {
  if (!sink) return std::make_unique<ConsoleTarget>(console, ConsoleTarget::Rules::ConsoleDevice);
  return std::make_unique<PlainTarget>(std::move(sink), CR_LF);
}

// The option after a printer's colon: false for normal mode (nothing or blanks), true for raw
// mode (the word BIN in any case, blanks around allowed); anything else raises BAD_FILE_NAME.
bool printerRawMode(std::string_view options) {
  constexpr std::string_view RAW = "BIN";
  const std::string_view option = trimBlanks(options);
  if (option.empty()) return false;
  if (!equalsUpperCased(option, RAW)) raiseFailure(BAD_FILE_NAME);
  return true;
}

}  // namespace

TargetName recogniseTarget(std::string_view target) {
  if (target.size() <= DEVICE_NAME_LENGTH || target[DEVICE_NAME_LENGTH] != ':') return {};
  for (const DeviceName& device : DEVICE_NAMES)
    if (equalsUpperCased(target.substr(0, DEVICE_NAME_LENGTH), device.name))
      return {device.kind, device.port, target.substr(DEVICE_NAME_LENGTH + 1)};
  return {};
}

std::unique_ptr<ReportTarget> openReportTarget(std::string_view target, FileSystem& fileSystem,
                                               Ports& ports, ConsoleState& console) {
  const TargetName name = recogniseTarget(target);
  switch (name.kind) {
    case TargetKind::DosPath: break;
    case TargetKind::Printer: {
      const bool raw = printerRawMode(name.options);
      return std::make_unique<PrinterTarget>(ports.openPrinter(name.port), raw);
    }
    case TargetKind::Screen:
      return std::make_unique<ConsoleTarget>(console, ConsoleTarget::Rules::Screen);
    case TargetKind::Console: return crLfTarget(ports.openConsoleOutput(), console);
    case TargetKind::Serial:
      return std::make_unique<PlainTarget>(ports.openSerial(name.port, name.options), CR_ALONE);
    case TargetKind::Keyboard: raiseFailure(BAD_FILE_MODE);
    case TargetKind::Pipe: raiseFailure(FEATURE_REMOVED);
  }
  return crLfTarget(fileSystem.openReport(target), console);
}

}  // namespace kelvo
