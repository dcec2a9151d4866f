/*
 * Runs the program's steps in order: it takes the arguments, checks that the input exists, opens
 * it, and reads its records either in parts or in order. It then closes the input, writes the
 * report when a target was given, and leaves the screen. Before each phase, runSteps sets
 * run.step, so a handler that is given the run can see which step a failure fell in. runProgram
 * turns a Failure, a break at a prompt, or a library exception into an exit status.
 */
#include "run/run_driver.h"

#include <new>

#include "base/failure.h"
#include "output/progress_screen.h"
#include "platform/file_system/dos_file_system.h"
#include "platform/terminal/display.h"
#include "run/argument_intake.h"
#include "run/command_line.h"
#include "run/failure_trap.h"
#include "run/parted_reading.h"
#include "run/prompts.h"
#include "run/record_loop.h"

namespace kelvo {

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

// The run from the start values to the last screen; returns the exit status of an orderly end.
int runSteps(Run& run, int argc, const char* const* argv) {
  resetTable(run.table);
  run.step = RunStep::TakingArguments;
  // A false return means the usage screen was shown or a prompt got an empty answer. The run then
  // ends with status 0 before any file is opened.
  if (!takeArguments(run, commandTail(argc, argv))) return 0;

  run.step = RunStep::CheckingPresence;
  if (!run.platform.fileSystem.inputPresent(run.settings.inputPath)) {
    showNotLocated(run.console, run.settings);
    return FILE_NOT_FOUND;
  }
  showRunHeader(run.console, run.settings);
  run.step = RunStep::OpeningInput;
  run.input = run.platform.fileSystem.openInput(run.settings.inputPath);
  openInput(run.reader, *run.input, run.settings.delimiter);

  run.step = RunStep::Reading;
  run.space.settingsBytes = settingsBytes(run.settings);
  RecordLoop loop{run.reader,      run.space,   run.fields,           run.table,
                  run.recordsRead, run.console, run.platform.display, run.platform.keyboard,
                  run.step};
  // Parted reading is used only when readsInParts accepts the plan and the input. Otherwise the
  // record loop reads every record in order.
  if (readsInParts(run.platform.parts, *run.input)) {
    runPartedLoop(loop, *run.input, run.platform.parts);
  } else {
    runRecordLoop(loop);
  }

  run.step = RunStep::Finishing;
  // The input is closed and released before the last-record line and any report, so it is no
  // longer open while the report is written.
  closeInput(run.reader);
  run.input.reset();
  showLastRecord(run.console);
  if (!run.settings.reportTarget.empty()) {
    run.step = RunStep::Reporting;
    showReportTarget(run.console, run.settings);
    // On screen before a slow printer or serial line takes the report.
    run.platform.display.flush(run.console);
    ReportContext context{
        run.settings,       run.recordsRead, run.table,          run.platform.fileSystem,
        run.platform.ports, run.console,     run.platform.clock, run.reportTarget};
    writeReport(context);
  }
  leaveScreen(run.console);
  return 0;
}

}  // namespace

int runProgram(Run& run, int argc, const char* const* argv) {
  try {
    // The nested try lets a std::exception thrown from trapFailure or breakOff still reach the
    // outer handlers, which fall back to the plain failure report.
    try {
      return runSteps(run, argc, argv);
    } catch (const Failure& failure) {
      run.step = RunStep::Trapping;
      return trapFailure(run, failure.code);
    } catch (const BreakRequested&) {
      return breakOff(run);
    }
  } catch (const std::bad_alloc&) {
    return plainFailureReport(run, OUT_OF_MEMORY);
  } catch (const std::exception&) {
    return plainFailureReport(run, INTERNAL_ERROR);
  }
}

}  // namespace kelvo
