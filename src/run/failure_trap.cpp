#include "run/failure_trap.h"

#include <cstdio>

#include "base/failure.h"
#include "output/report_writer.h"
#include "output/text_console.h"
#include "platform/process/host_process.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"
#include "run/run_driver.h"

namespace kelvo {

namespace {

// Closes the input and the report target, writing out what is still buffered. Raises the
// failure of a close that fails.
void closeOpenFiles(Run& run) {
  if (run.input) {
    auto input = std::move(run.input);
    input->close();
  }
  closeReportTarget(run.reportTarget);
}

// "Press any key to return to system": shown only when both standard input and output are
// the console. `write` puts a text and `end` a line end where the caller's output goes.
template <typename Write, typename End>
void pressAnyKey(Run& run, Write write, End end) {
  if (!run.platform.inputIsConsole || !run.platform.outputIsConsole) return;
  end();
  write("Press any key to return to system");
  run.platform.display.showCursor(run.console, true);
  run.platform.display.flush(run.console);
  pauseBriefly();
  Keyboard& keyboard = run.platform.keyboard;
  while (!keyboard.pollKey().empty()) {
  }
  keyboard.waitKey();
  while (!keyboard.pollKey().empty()) {
  }
  end();
}

}  // namespace

int trapFailure(Run& run, FailureCode code) {
  ConsoleState& console = run.console;
  lineEnd(console);
  lineEnd(console);
  setColour(console, 15, 0);
  beep(console);
  beep(console);
  writeItem(console, "ERROR:  ");
  writeItem(console, failureMessage(code));
  lineEnd(console);
  try {
    closeOpenFiles(run);
  } catch (const Failure& failure) {
    return plainFailureReport(run, failureMessage(failure.code));
  }
  setColour(console, 7, 0);
  lineEnd(console);
  return code;
}

int plainFailureReport(Run& run, std::string_view message) {
  run.platform.display.finish(run.console);
  char location[48];
  std::snprintf(location, sizeof location, " in module KELVO21  at address %04X:%04X", 0x1000u,
                static_cast<unsigned>(run.step));
  std::string report = "\r\n";
  report += message;
  report += location;
  report += "\r\n";
  writeStandardOutput(report);
  try {
    closeOpenFiles(run);
  } catch (const Failure&) {
    // Already on the last way out: a second failure has nowhere left to be reported.
  }
  pressAnyKey(
      run, [](std::string_view text) { writeStandardOutput(text); },
      [] { writeStandardOutput("\r\n"); });
  return 255;
}

int breakOff(Run& run) {
  try {
    closeOpenFiles(run);
  } catch (const Failure& failure) {
    return plainFailureReport(run, failureMessage(failure.code));
  }
  pressAnyKey(
      run, [&run](std::string_view text) { writeItem(run.console, text); },
      [&run] { lineEnd(run.console); });
  return 0;
}

}  // namespace kelvo
