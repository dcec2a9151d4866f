/*
 * Tests recogniseTarget, which splits a report target name into a kind, a port and options, and
 * the ReportTarget that openReportTarget builds for each kind. Devices holds fake ports, fake
 * files and a console for a target to open on. A script of Steps replayed by play drives its item
 * and lineEnd calls. Tests then check what each fake device received, or the failure code from
 * failureOf when opening is refused.
 */
#include "output/report_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure_of.h"
#include "fake_report_devices.h"
#include "output/text_console.h"
#include "screen_text.h"

namespace kelvo {
namespace {

struct NameCase {
  const char* target;
  TargetKind kind;
  int port;
  const char* options;
};

// A device name is four letters with a colon fifth. Only LPT1 to LPT3 and COM1 and COM2 take a
// port. Anything else is a DosPath with port 0 and no options, including DOS's own device names, a
// leading blank and the empty string.
TEST(RecogniseTarget, DeviceNamesNeedTheColonAsFifthCharacter) {
  const NameCase cases[] = {
      {"LPT1:", TargetKind::Printer, 1, ""},
      {"lpt2:b", TargetKind::Printer, 2, "b"},
      {"Lpt3: N ", TargetKind::Printer, 3, " N "},
      {"SCRN:", TargetKind::Screen, 0, ""},
      {"cons:", TargetKind::Console, 0, ""},
      {"COM1:9600,N,8,1", TargetKind::Serial, 1, "9600,N,8,1"},
      {"com2:", TargetKind::Serial, 2, ""},
      {"KYBD:", TargetKind::Keyboard, 0, ""},
      {"pipe:x", TargetKind::Pipe, 0, "x"},
      // DOS paths, DOS's own device names included.
      {"PRN", TargetKind::DosPath, 0, ""},
      {"CON", TargetKind::DosPath, 0, ""},
      {"NUL", TargetKind::DosPath, 0, ""},
      {"LPT1", TargetKind::DosPath, 0, ""},
      {"LPT1.TXT", TargetKind::DosPath, 0, ""},
      {"LPT4:", TargetKind::DosPath, 0, ""},
      {"COM3:", TargetKind::DosPath, 0, ""},
      {" LPT1:", TargetKind::DosPath, 0, ""},
      {"LPT:1", TargetKind::DosPath, 0, ""},
      {"C:\\LPT1:", TargetKind::DosPath, 0, ""},
      {"", TargetKind::DosPath, 0, ""},
  };
  for (const NameCase& c : cases) {
    const TargetName name = recogniseTarget(c.target);
    EXPECT_EQ(name.kind, c.kind) << c.target;
    EXPECT_EQ(name.port, c.port) << c.target;
    EXPECT_EQ(name.options, c.options) << c.target;
  }
}

// The devices a target may be opened on, and the console under them.
struct Devices {
  FakePorts ports;
  FakeReportFiles files;
  // Each test starts from a fresh console, so row and cursor checks see only what the target
  // wrote.
  ConsoleState console = screen_text::freshConsole();

  std::unique_ptr<ReportTarget> open(std::string_view target) {
    return openReportTarget(target, files, ports, console);
  }
};

// One call on a target: an item (from a template or not) or a line end.
struct Step {
  // Item is a plain item, Template an item from a template, and End a line end.
  enum Kind { Item, Template, End } kind;
  std::string text;
};
Step item(std::string text) { return {Step::Item, std::move(text)}; }
Step tmpl(std::string text) { return {Step::Template, std::move(text)}; }
Step end() { return {Step::End, ""}; }

void play(ReportTarget& target, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.kind == Step::End)
      target.lineEnd();
    else
      target.item(step.text, step.kind == Step::Template);
  }
}

// n copies of c, for long texts.
std::string xs(size_t n, char c = 'x') { return std::string(n, c); }

struct PrinterCase {
  const char* name;
  std::vector<Step> steps;
  std::string printed;
};

TEST(PrinterTarget, NormalModeKeepsTheColumn) {
  const std::string head = "Log of:  ";
  // The printer tracks a column of 80. An item other than a template text that starts past column
  // 0 and will not fit in what is left of the line first gets CR LF: after the 9 bytes of "Log of:
  // ", 71 bytes fit exactly, but 72 do not. Any text longer than the line is broken after 80
  // characters. A backspace takes back a column, but not below 0, and other control bytes leave
  // the column alone.
  const PrinterCase cases[] = {
      {"a line end reaches the printer once as CR LF", {item("AB"), end()}, "AB\r\n"},
      {"a lone CR gets its LF", {item("a\rb")}, "a\r\nb"},
      {"a lone LF passes", {item("a\nb")}, "a\nb"},
      {"a line breaks after 80 characters", {tmpl(xs(85))}, xs(80) + "\r\n" + xs(5)},
      {"80 characters and a line end leave an empty line",
       {tmpl(xs(80)), end()},
       xs(80) + "\r\n\r\n"},
      {"an item that fills the rest of the line stays on it",
       {item(head), item(xs(71, 'y'))},
       head + xs(71, 'y') + "\r\n"},
      {"an item longer than the rest of the line starts a new one",
       {item(head), item(xs(72, 'y'))},
       head + "\r\n" + xs(72, 'y')},
      {"a template text is not checked",
       {item(head), tmpl(xs(72, 'y'))},
       head + xs(71, 'y') + "\r\n" + "y"},
      {"no check at column 0", {item(xs(100))}, xs(80) + "\r\n" + xs(20)},
      {"an empty item never ends a line", {item(xs(79)), item("")}, xs(79)},
      {"backspace takes a column off", {tmpl(xs(79) + "\byz")}, xs(79) + "\byz\r\n"},
      {"backspace at column 0 stays there", {tmpl("\b" + xs(80))}, "\b" + xs(80) + "\r\n"},
      {"other control bytes leave the column",
       {tmpl("\t\x0c" + xs(80))},
       "\t\x0c" + xs(80) + "\r\n"},
  };
  for (const PrinterCase& c : cases) {
    Devices devices;
    // printers[0] is the port LPT1 opens.
    auto target = devices.open("LPT1:");
    play(*target, c.steps);
    EXPECT_EQ(devices.ports.printers[0].received, c.printed) << c.name;
  }
}

TEST(PrinterTarget, RawModeSendsEveryByteUnchanged) {
  const std::vector<Step> steps = {item("Log of:  "), item(xs(100)), end(),
                                   item("a\rb\nc"),   tmpl(xs(85)),  end()};
  const std::string unchanged = "Log of:  " + xs(100) + "\r\na\rb\nc" + xs(85) + "\r\n";
  const struct {
    const char* target;
    int port;
  } cases[] = {{"lpt1:bin", 1}, {"LPT2: Bin ", 2}, {"LPT3:BIN", 3}, {"Lpt1:   bIN", 1}};
  for (const auto& c : cases) {
    Devices devices;
    auto target = devices.open(c.target);
    play(*target, steps);
    EXPECT_EQ(devices.ports.printers[c.port - 1].received, unchanged) << c.target;
  }
}

TEST(PrinterTarget, BlanksAfterTheColonMeanNormalMode) {
  Devices devices;
  auto target = devices.open("LPT2:   ");
  play(*target, {item("a\rb")});
  EXPECT_EQ(devices.ports.printers[1].received, "a\r\nb");
}

TEST(PrinterTarget, OtherOptionsAreRefusedBeforeThePortIsOpened) {
  // Any option other than blanks or BIN fails with 64, and the printer is never opened.
  for (const char* target : {"LPT1:X", "LPT1:B", "LPT1:i", "LPT1: N ", "LPT1:BB", "LPT1:BI",
                             "LPT1:B I N", "LPT1:BINN", "LPT1:\tBIN", "LPT1:,BIN", "LPT1:raw"}) {
    Devices devices;
    EXPECT_EQ(failureOf([&] { devices.open(target); }), 64) << target;
    EXPECT_EQ(devices.ports.printers[0].opened, 0) << target;
  }
}

TEST(PrinterTarget, AbsentPortIsUnavailable) {
  Devices devices;
  devices.ports.printers[2].present = false;
  // Opening a port that is not present fails with 68.
  EXPECT_EQ(failureOf([&] { devices.open("LPT3:"); }), 68);
}

TEST(PrinterTarget, ClosingClosesThePort) {
  Devices devices;
  auto target = devices.open("LPT1:");
  target->close();
  EXPECT_TRUE(devices.ports.printers[0].closed);
}

TEST(RefusedDevices, KeyboardAndPipeCannotBeWritten) {
  const struct {
    const char* target;
    int code;
  } cases[] = {{"KYBD:", 54}, {"kybd:x", 54}, {"PIPE:", 80}, {"Pipe:x", 80}};
  for (const auto& c : cases) {
    Devices devices;
    EXPECT_EQ(failureOf([&] { devices.open(c.target); }), c.code) << c.target;
  }
}

TEST(DosPathTarget, AnythingButADeviceNameGoesToTheFileSystemWithCrLf) {
  // A name that is not a device, even " LPT1:" with its leading blank, is opened as a file under
  // that exact name. A file gets CR LF line ends but no width, so the 90 bytes stay on one line.
  for (const char* name : {"PRN", "CON", "NUL", "LPT1", "lpt2.txt", "REPORT.TXT", " LPT1:"}) {
    Devices devices;
    auto target = devices.open(name);
    play(*target, {item("a"), item(""), tmpl(xs(90)), end()});
    target->close();
    EXPECT_EQ(devices.files.opened, std::vector<std::string>{name});
    EXPECT_EQ(devices.files.file.received, "a" + xs(90) + "\r\n") << name;
    EXPECT_TRUE(devices.files.file.closed);
  }
}

TEST(ConsoleTarget, BytesGoToStandardOutputWithCrLfAndNoWidth) {
  Devices devices;
  // Blanks after "cons:" are ignored, and standard output has no width either, so all 100 bytes
  // stay on one line.
  auto target = devices.open("cons:  ");
  play(*target, {item("Log of:  "), item(xs(100)), end()});
  EXPECT_EQ(devices.ports.console.received, "Log of:  " + xs(100) + "\r\n");
}

TEST(ConsoleTarget, OnTheDisplayTheBytesGoToTheConsoleDevice) {
  Devices devices;
  // When standard output is the display, CONS: writes into the console from the cursor row. Bytes
  // such as 0x82, 0x9b and 0x0c are stored as they are, and the console port is never opened.
  devices.ports.consoleIsDisplay = true;
  moveCursor(devices.console, 5, 1);
  auto target = devices.open("CONS:");
  play(*target, {item("Log of:  \x82.TXT"), end(), item("\x9b\x0c"), end()});
  target->close();
  EXPECT_EQ(screen_text::rowText(devices.console, 5), "Log of:  \x82.TXT");
  EXPECT_EQ(screen_text::rowText(devices.console, 6), "\x9b\x0c");
  // The two line ends leave the cursor at column 1, two rows below row 5.
  EXPECT_EQ(devices.console.cursorRow, 7);
  EXPECT_EQ(devices.console.cursorColumn, 1);
  EXPECT_EQ(devices.ports.console.opened, 0);
}

TEST(ConsoleDeviceTarget, ConInAnyDirectoryIsTheConsoleDevice) {
  Devices devices;
  // A file name that the file system reports as its console device is written to the console, even
  // though the file is opened first.
  devices.files.consoleDevice = "lptdir\\con";
  moveCursor(devices.console, 5, 1);
  auto target = devices.open("lptdir\\con");
  play(*target, {item("End of Report"), end(), item("\x0c"), end()});
  target->close();
  EXPECT_EQ(devices.files.opened, std::vector<std::string>{"lptdir\\con"});
  EXPECT_EQ(screen_text::rowText(devices.console, 5), "End of Report");
  EXPECT_EQ(screen_text::rowText(devices.console, 6), "\x0c");
  EXPECT_EQ(devices.console.cursorRow, 7);
}

// For SCRN and CONS, text after the colon is ignored, so "CONS:LPT1" still goes to standard
// output.
TEST(ScreenAndConsoleTargets, TextAfterTheColonIsLetBe) {
  Devices devices;
  auto screen = devices.open("scrn:xyz");
  play(*screen, {item("AB"), end()});
  EXPECT_EQ(screen_text::rowText(devices.console, 1), "AB");
  auto console = devices.open("CONS:LPT1");
  play(*console, {item("CD"), end()});
  EXPECT_EQ(devices.ports.console.received, "CD\r\n");
}

TEST(SerialTarget, SettingsGoToThePortAndCrAloneEndsALine) {
  Devices devices;
  auto target = devices.open("COM2:1200,E,7,1");
  play(*target, {item("Log of:  "), item(xs(100)), end(), end()});
  // The settings reach the port as given, and each line end sends CR alone, so two ends give two
  // CRs.
  EXPECT_EQ(devices.ports.serials[1].settings, "1200,E,7,1");
  EXPECT_EQ(devices.ports.serials[1].received, "Log of:  " + xs(100) + "\r\r");
}

// On an 80-column screen, column 75 leaves six columns. The 8-byte item does not fit, so it moves
// to row 6 and leaves row 5 empty. The template text fills columns 75 to 80 with "123456" and
// wraps "78" onto row 8.
TEST(ScreenTarget, ItemsTakeTheFitRuleAndTemplateTextsWrap) {
  Devices devices;
  auto target = devices.open("SCRN:");
  moveCursor(devices.console, 5, 75);
  play(*target, {item("ABCDEFGH"), end()});
  moveCursor(devices.console, 7, 75);
  play(*target, {tmpl("12345678"), end()});
  EXPECT_EQ(screen_text::rowText(devices.console, 5), "");
  EXPECT_EQ(screen_text::rowText(devices.console, 6), "ABCDEFGH");
  EXPECT_EQ(screen_text::rowText(devices.console, 7), xs(74, ' ') + "123456");
  EXPECT_EQ(screen_text::rowText(devices.console, 8), "78");
  EXPECT_EQ(devices.console.cursorRow, 9);
  EXPECT_EQ(devices.console.cursorColumn, 1);
}

}  // namespace
}  // namespace kelvo
