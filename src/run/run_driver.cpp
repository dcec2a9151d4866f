#include "run/run_driver.h"

#include <new>

#include "analysis/field_splitter.h"
#include "output/progress_screen.h"
#include "platform/terminal/display.h"
#include "platform/file_system/dos_file_system.h"
#include "platform/terminal/keyboard.h"
#include "run/argument_intake.h"
#include "run/command_line.h"
#include "base/failure.h"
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

// Where the record loop stands with the progress screen.
enum class Progress { Drawn, Counted, Folded };

// Brings the progress screen to what drawing after every step would have left: the counter
// is drawn when a record is counted, the table once it is folded. A record counted but not
// folded (its read or split failed) shows the table of the records before it and leaves the
// cursor behind the counter; the cells of the two never overlap, so only the order differs.
void drawProgress(Run& run, Progress progress) {
  if (progress == Progress::Folded) {
    showRecordCounter(run.console, run.recordsRead);
    showFieldTable(run.console, run.table);
  } else if (progress == Progress::Counted) {
    if (run.recordsRead > 1) showFieldTable(run.console, run.table);
    showRecordCounter(run.console, run.recordsRead);
  }
}

// Records are drawn at most once per DRAW_BYTES of input (a record weighing its line and
// RECORD_WEIGHT more), before the display may present a frame, before the quit question and
// whenever the loop ends, a failure included: every screen anyone sees is the one drawing after
// each record gives. Drawing the counter and the table after every record costs about 40 ns a
// record (progress_bench); on 256 MB of 12-byte lines the run took 2.0 s, now 0.8 s.
constexpr int64_t DRAW_BYTES = 256 * 1024;
constexpr int64_t RECORD_WEIGHT = 32;

struct ProgressScreen {
  Run& run;
  Progress progress = Progress::Drawn;
  void draw() {
    drawProgress(run, progress);
    progress = Progress::Drawn;
  }
  ~ProgressScreen() { draw(); }  // the loop's end, also by a failure on its way to the trap
};

void recordLoop(Run& run) {
  const int64_t settingsSize = settingsBytes(run.settings);
  Display& display = run.platform.display;
  Keyboard& keyboard = run.platform.keyboard;
  ProgressScreen screen{run};
  int64_t drawBudget = DRAW_BYTES;
  while (!inputAtEnd(run.reader)) {
    ++run.recordsRead;
    screen.progress = Progress::Counted;
    std::string_view line = readLine(run.reader, settingsSize + run.fields.heldBytes);
    splitRecord(classifiedLine(run.reader), run.fields, settingsSize);
    addRecord(run.table, run.fields);
    screen.progress = Progress::Folded;
    drawBudget -= static_cast<int64_t>(line.size()) + RECORD_WEIGHT;
    if (drawBudget < 0) {
      drawBudget = DRAW_BYTES;
      screen.draw();
      display.update(run.console);
    }
    if (!keyboard.pollKey().empty()) {
      screen.draw();
      if (askQuit(run)) return;
    }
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
    return FILE_NOT_FOUND;
  }
  showRunHeader(run.console, run.settings);
  run.step = RunStep::OpeningInput;
  run.input = run.platform.fileSystem.openInput(run.settings.inputPath);
  openInput(run.reader, *run.input, run.settings.delimiter);

  run.step = RunStep::Reading;
  recordLoop(run);

  run.step = RunStep::Finishing;
  closeInput(run.reader);
  run.input.reset();
  showLastRecord(run.console);
  if (!run.settings.reportTarget.empty()) {
    run.step = RunStep::Reporting;
    showReportTarget(run.console, run.settings);
    // On screen before a slow printer or serial line takes the report.
    run.platform.display.flush(run.console);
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
  } catch (const std::bad_alloc&) {
    return plainFailureReport(run, OUT_OF_MEMORY);
  } catch (const std::exception&) {
    return plainFailureReport(run, INTERNAL_ERROR);
  }
}

}  // namespace kelvo
