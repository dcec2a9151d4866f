// Report targets: which file or device a report target text names, and how the report's items
// and line ends become that target's bytes.
#pragma once

#include <memory>
#include <string_view>

#include "output/report_lines.h"

namespace kelvo {

struct ConsoleState;
class FileSystem;
class Ports;

// An open report target: takes the report's items and line ends, and is closed at the end.
class ReportTarget : public ReportSink {
 public:
  // Writes out what is still buffered and closes; later calls do nothing. Raises the
  // target's failure when that fails.
  virtual void close() = 0;
};

enum class TargetKind { DosPath, Printer, Screen, Console, Serial, Keyboard, Pipe };

struct TargetName {
  TargetKind kind = TargetKind::DosPath;
  int port = 0;              // 1 to 3 for a printer, 1 or 2 for a serial port, else 0
  std::string_view options;  // the text after the colon of a device name
};

// Tells what a report target text names. It is a device name when it is at least five
// characters long, its fifth is ":" and its first four, a to z taken as upper case, are LPT1,
// LPT2, LPT3, SCRN, CONS, COM1, COM2, KYBD or PIPE. Anything else is a DOS path, also PRN, CON,
// NUL and LPT1 without the colon.
TargetName recogniseTarget(std::string_view target);

// Opens the report target named by `target`:
// - a DOS path through the file system, with CR LF line ends and no width; the device CON, in
//   any directory, is the console device below;
// - "LPT1:" to "LPT3:" on the printer port; the text after the colon is nothing or blanks
//   (normal mode, width 80) or the word BIN in any case with blanks around (raw mode); anything
//   else raises BAD_FILE_NAME before the port is opened;
// - "SCRN:" on the screen through the text console from where the cursor stands, CR alone as the
//   line end, under the console's wrap and scroll rules;
// - "CONS:" the system's console output, CR LF line ends, no width: standard output redirected,
//   every byte straight to it; standard output the display, the console device below;
// - "COM1:", "COM2:" on the serial port with the settings after the colon, CR alone as the line
//   end, no width;
// - "KYBD:" raises BAD_FILE_MODE; "PIPE:" raises FEATURE_REMOVED.
// The console device writes at the cursor as DOS's console device does (writeConsoleDevice):
// CR LF line ends, every other byte shown as its glyph. Text after the colon of "SCRN:" and
// "CONS:" names nothing more and is let be. Opening failures of the file system and the ports
// are theirs.
std::unique_ptr<ReportTarget> openReportTarget(std::string_view target, FileSystem& fileSystem,
                                               Ports& ports, ConsoleState& console);

}  // namespace kelvo
