#include "run/run_driver.h"

#include <new>

#include "analysis/field_splitter.h"
#include "output/progress_screen.h"
#include "platform/display.h"
#include "platform/dos_file_system.h"
#include "platform/keyboard.h"
#include "run/argument_intake.h"
#include "run/command_line.h"
#include "run/failure.h"
#include "run/failure_trap.h"
#include "run/prompts.h"

namespace kelvo {

bool isYesAnswer(std::string_view key) {
  // Upper-casing can make Y only of y and of 98h (y with diaeresis); an extended key's first
  // character is 00h, so its scan code 59h, 79h or 98h answers yes.
  for (char c : key)
    if (c == 'Y' || c == 'y' || static_cast<unsigned char>(c) == 0x98) return true;
  return false;
}

namespace {

// Prints the not-located message at the cursor, below whatever is on the screen.
void showNotLocated(ConsoleState& console, const RunSettings& settings) {
  lineEnd(console);
  writeItem(console, "The ");
  writeItem(console, settings.inputPath);
  writeItem(console, " file can not be located.");
  lineEnd(console);
  lineEnd(console);
}

// The quit question after a key was found waiting: true when the answer is yes.
bool askQuit(Run& run) {
  run.step = RunStep::Asking;
  showQuitPrompt(run.console);
  run.platform.display.flush(run.console);
  // The end of redirected input answers no.
  if (isYesAnswer(run.platform.keyboard.waitKey())) {
    showAborted(run.console);
    return true;
  }
  clearQuitPrompt(run.console);
  return false;
}

void recordLoop(Run& run) {
  const int64_t settingsSize = settingsBytes(run.settings);
  Display& display = run.platform.display;
  Keyboard& keyboard = run.platform.keyboard;
  while (!inputAtEnd(run.reader)) {
    ++run.recordsRead;
    showRecordCounter(run.console, run.recordsRead);
    std::string_view line = readLine(run.reader, settingsSize + run.fields.heldBytes);
    splitRecord(line, run.settings.delimiter, run.fields, settingsSize);
    addRecord(run.table, run.fields);
    showFieldTable(run.console, run.table);
    display.update(run.console);
    if (!keyboard.pollKey().empty() && askQuit(run)) return;
  }
}

// The run from the start values to the last screen; returns the exit status of an orderly end.
int runSteps(Run& run, int argc, const char* const* argv) {
  resetTable(run.table);
  run.step = RunStep::TakingArguments;
  if (!takeArguments(run, commandTail(argc, argv))) return 0;

  run.step = RunStep::CheckingPresence;
  if (!run.platform.fileSystem.inputPresent(run.settings.inputPath)) {
    showNotLocated(run.console, run.settings);
    return 53;
  }
  showRunHeader(run.console, run.settings);
  run.step = RunStep::OpeningInput;
  run.input = run.platform.fileSystem.openInput(run.settings.inputPath);
  openInput(run.reader, *run.input);

  run.step = RunStep::Reading;
  recordLoop(run);

  run.step = RunStep::Finishing;
  closeInput(run.reader);
  run.input.reset();
  showLastRecord(run.console);
  if (!run.settings.reportTarget.empty()) {
    run.step = RunStep::Reporting;
    showReportTarget(run.console, run.settings);
    ReportContext context{run.settings,           run.recordsRead,   run.table,
                          run.platform.fileSystem, run.platform.ports, run.console,
                          run.platform.clock,      run.reportTarget};
    writeReport(context);
  }
  leaveScreen(run.console);
  return 0;
}

}  // namespace

int runProgram(Run& run, int argc, const char* const* argv) {
  try {
    try {
      return runSteps(run, argc, argv);
    } catch (const Failure& failure) {
      run.step = RunStep::Trapping;
      return trapFailure(run, failure.code);
    } catch (const BreakRequested&) {
      return breakOff(run);
    }
  } catch (const PlainFailure& failure) {
    return plainFailureReport(run, failure.message);
  } catch (const std::bad_alloc&) {
    return plainFailureReport(run, "Out of memory");
  } catch (const std::exception&) {
    return plainFailureReport(run, "Internal error");
  }
}

}  // namespace kelvo
