/*
 * Tests writeReport end to end. ReportRun puts together the worked example's settings and table,
 * fake ports and files, a console and a fixed clock, then writes the report to a target chosen per
 * test. The checks cover what each kind of target receives and the form feed line for LPT names.
 * They also cover failure codes and the openTarget slot, which is empty after a finished write. It
 * stays set when a write fails, for closeReportTarget to close.
 */
#include "output/report_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "failure_of.h"
#include "fake_report_devices.h"
#include "memory_platform.h"
#include "output/text_console.h"
#include "platform/process/clock.h"
#include "pseudo_terminal.h"
#include "screen_text.h"
#include "worked_example.h"

namespace kelvo {
namespace {

const std::string& WORKED_EXAMPLE = WORKED_EXAMPLE_REPORT;
const std::string FORM_FEED_LINE = "\x0c\r\n";

// The worked example's run, written to a target of the test's choice.
struct ReportRun {
  // The target is the only setting a test chooses; input path and separator keep their defaults.
  explicit ReportRun(std::string target) { settings.reportTarget = std::move(target); }

  RunSettings settings{"SAMPLE.TXT", ",", ""};
  FieldLengthTable table = workedExampleTable();
  FakePorts ports;
  FakeReportFiles files;
  ConsoleState console = screen_text::freshConsole();
  FixedClock clock;
  // writeReport keeps the target it has opened here, so a failure can leave it for
  // closeReportTarget.
  std::unique_ptr<ReportTarget> openTarget;

  void write(Ports& usedPorts) {
    // The reading is set on every write so the header's date and time match the worked example.
    clock.reading = {1994, 3, 7, 9, 15, 2, 0};
    // Three records read, as in the worked example.
    ReportContext context{settings, 3, table, files, usedPorts, console, clock, openTarget};
    writeReport(context);
  }
  void write() { write(ports); }
};

TEST(WriteReport, WorkedExampleReachesThePrinterWithTheFormFeed) {
  ReportRun run("LPT1:");
  run.write();
  const FakeDevice& printer = run.ports.printers[0];
  ASSERT_EQ(WORKED_EXAMPLE.size(), 243u);
  EXPECT_EQ(printer.received, WORKED_EXAMPLE + FORM_FEED_LINE);
  EXPECT_EQ(printer.received.size(), 246u);
  EXPECT_TRUE(printer.closed);
  EXPECT_EQ(run.openTarget, nullptr);
  // The clock is read exactly once per report.
  EXPECT_EQ(run.clock.readings, 1);
}

TEST(WriteReport, DosPathsGetTheFormFeedOnlyWhenTheirNameBeginsWithLpt) {
  const struct {
    const char* target;
    std::string written;
  } cases[] = {{"REPORT.TXT", WORKED_EXAMPLE},
               {"lpt2.txt", WORKED_EXAMPLE + FORM_FEED_LINE},
               {"LPT1", WORKED_EXAMPLE + FORM_FEED_LINE},
               {"PRN", WORKED_EXAMPLE}};
  for (const auto& c : cases) {
    ReportRun run(c.target);
    run.write();
    // Exactly one file is opened, under the target's own name.
    EXPECT_EQ(run.files.opened, std::vector<std::string>{c.target});
    EXPECT_EQ(run.files.file.received, c.written) << c.target;
    EXPECT_TRUE(run.files.file.closed) << c.target;
  }
}

TEST(WriteReport, LongInputPathTakesALineOfItsOwnOnAPrinter) {
  // The worked example without its first line, which each case replaces.
  const std::string rest = WORKED_EXAMPLE.substr(WORKED_EXAMPLE.find("\r\n") + 2);
  const std::string fits(71, 'F'), longer(75, 'L'), overlong(100, 'O');
  const struct {
    const char* target;
    std::string path;
    std::string firstLines;
  } cases[] = {
      {"LPT1:", fits, "Log of:  " + fits + "\r\n\r\n"},  // fills the line: breaks after 80
      {"LPT1:", longer, "Log of:  \r\n" + longer + "\r\n"},
      {"LPT1:", overlong,
       "Log of:  \r\n" + overlong.substr(0, 80) + "\r\n" + overlong.substr(80) + "\r\n"},
      {"LPT1:BIN", overlong, "Log of:  " + overlong + "\r\n"},
  };
  for (const auto& c : cases) {
    ReportRun run(c.target);
    run.settings.inputPath = c.path;
    run.write();
    EXPECT_EQ(run.ports.printers[0].received, c.firstLines + rest + FORM_FEED_LINE)
        << c.target << " " << c.path.size();
  }
}

TEST(WriteReport, RefusedByteLeavesTheTargetForTheTrapToClose) {
  ReportRun run("LPT2:");
  // The printer takes 100 bytes and refuses the next, which gives failure 68.
  run.ports.printers[1].refuseAt = 100;
  EXPECT_EQ(failureOf([&] { run.write(); }), 68);
  EXPECT_EQ(run.ports.printers[1].received, WORKED_EXAMPLE.substr(0, 100));
  ASSERT_NE(run.openTarget, nullptr);
  // Closing clears the slot, and the second call, made on an empty slot, is expected to raise
  // nothing.
  closeReportTarget(run.openTarget);
  EXPECT_EQ(run.openTarget, nullptr);
  closeReportTarget(run.openTarget);
}

TEST(WriteReport, FailureOnClosingForgetsTheTarget) {
  ReportRun run("REPORT.TXT");
  // A failure on closing is passed on with its own code, and the target is no longer held.
  run.files.file.closeFailure = 61;
  EXPECT_EQ(failureOf([&] { run.write(); }), 61);
  EXPECT_EQ(run.openTarget, nullptr);
}

TEST(WriteReport, RefusedDevicesOpenNothingAndReadNoClock) {
  const struct {
    const char* target;
    int code;
  } cases[] = {{"KYBD:", 54}, {"PIPE:", 80}, {"LPT1:X", 64}, {"LPT1:BB", 64}, {"LPT1:B", 64}};
  for (const auto& c : cases) {
    ReportRun run(c.target);
    EXPECT_EQ(failureOf([&] { run.write(); }), c.code) << c.target;
    EXPECT_EQ(run.openTarget, nullptr) << c.target;
    EXPECT_EQ(run.clock.readings, 0) << c.target;
    EXPECT_TRUE(run.files.opened.empty()) << c.target;
  }
}

TEST(WriteReport, ConsGetsTheBytesWithCrLf) {
  ReportRun run("CONS:");
  run.write();
  EXPECT_EQ(run.ports.console.received, WORKED_EXAMPLE);
}

// The worked example's lines as the console shows them, the form feed as its glyph.
std::vector<std::string> workedExampleRows(const std::string& report) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < report.size();) {
    const size_t end = report.find("\r\n", at);
    rows.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  return rows;
}

TEST(WriteReport, ConsoleDeviceShowsEveryLineAndTheFormFeedAsItsGlyph) {
  const struct {
    const char* target;
    bool display;
    std::string written;
  } cases[] = {{"lptdir\\con", false, WORKED_EXAMPLE + FORM_FEED_LINE},
               {"CONS:", true, WORKED_EXAMPLE}};
  for (const auto& c : cases) {
    ReportRun run(c.target);
    run.files.consoleDevice = c.target;
    run.ports.consoleIsDisplay = c.display;
    moveCursor(run.console, 1, 1);
    // Row 1 is written before the report, and the report starts at row 3, to show that it leaves
    // earlier rows alone.
    writeItem(run.console, "kept");
    moveCursor(run.console, 3, 1);
    run.write();
    EXPECT_EQ(screen_text::rowText(run.console, 1), "kept") << c.target;
    const std::vector<std::string> rows = workedExampleRows(c.written);
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(screen_text::rowText(run.console, static_cast<int>(3 + i)), rows[i]) << c.target;
    EXPECT_EQ(run.console.cursorRow, static_cast<int>(3 + rows.size())) << c.target;
    EXPECT_EQ(run.console.cursorColumn, 1) << c.target;
    EXPECT_TRUE(run.files.file.received.empty()) << c.target;
    EXPECT_TRUE(run.ports.console.received.empty()) << c.target;
  }
}

// Drops the LF after each CR LF, which is the line end a serial port gets.
std::string withCrAlone(std::string text) {
  for (size_t at = text.find("\r\n"); at != text.npos; at = text.find("\r\n", at))
    text.erase(at + 1, 1);
  return text;
}

TEST(WriteReport, ScreenShowsTheReportBelowTheLoggingLine) {
  ReportRun run("SCRN:");
  // Puts the logging line near the bottom, so the report has to scroll the screen.
  moveCursor(run.console, 23, 40);
  writeItem(run.console, "Logging Results to:  ");
  writeItem(run.console, "SCRN:");
  run.write();
  // "Log of:  " fits after the target; the input path does not and starts row 24, and every
  // line end from there scrolls rows 1 to 24 up.
  const std::vector<std::string> expected = {
      std::string(39, ' ') + "Logging Results to:  SCRN:Log of:",
      "SAMPLE.TXT",
      "03-07-1994  09:15:02",
      "",
      "Records Read:        3",
      "",
      "   1:  Size Min:      1    Max:      3",
      "   2:  Size Min:      0    Max:      1",
      "   3:  Size Min:      0    Max:      3",
      "",
      "Min Fields:    1 Max Fields:    3",
      "End of Report",
      "",
      "",
  };
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(screen_text::rowText(run.console, static_cast<int>(12 + i)), expected[i]) << i;
  EXPECT_EQ(run.console.cursorRow, 24);
  EXPECT_EQ(run.console.cursorColumn, 1);
}

TEST(WriteReport, SerialPortGetsItsSettingsAndCrAloneLineEnds) {
  ReportRun run("COM1:9600,N,8,1");
  run.write();
  EXPECT_EQ(run.ports.serials[0].settings, "9600,N,8,1");
  EXPECT_EQ(run.ports.serials[0].received, withCrAlone(WORKED_EXAMPLE));
}

TEST(WriteReport, SerialPortOnAPseudoTerminal) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ready());
  namespace fs = std::filesystem;
  // A temporary directory with a ttyS0 link to the pseudo-terminal's slave side is handed to
  // HostPorts, and the test expects COM1 to be written there.
  const fs::path devices =
      fs::temp_directory_path() / ("kelvo_report_com_" + std::to_string(::getpid()));
  fs::remove_all(devices);
  fs::create_directories(devices);
  fs::create_symlink(line.slavePath(), devices / "ttyS0");
  HostPorts host(devices.string());

  // Blanks around the settings and between them are allowed.
  ReportRun run("com1: 19200 , e , 7 , 1");
  run.write(host);
  fs::remove_all(devices);

  const std::string expected = withCrAlone(WORKED_EXAMPLE);
  EXPECT_EQ(line.read(expected.size() + 1), expected);
}

}  // namespace
}  // namespace kelvo
