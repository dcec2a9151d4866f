#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "output/text_console.h"
#include "platform/terminal/terminal_guard.h"

namespace kelvo {
namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal in the program's key mode: the program's side is `slave`, the test types
// and reads on the master side.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    ASSERT_TRUE(takeTerminal(slave));
  }
  void TearDown() override {
    restoreTerminal();
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it reach the slave side
  }
  // What the program sent, until nothing more comes for a short while.
  std::string sent() {
    std::string got;
    char buffer[4096];
    pollfd waiting{master, POLLIN, 0};
    while (poll(&waiting, 1, 100) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  void sizeTo25By80() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
  }
  int master = -1;
  int slave = -1;
};

std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Polls for a while, as the record loop does after every record; no key may come.
void pollFor(Keyboard& keyboard, std::chrono::milliseconds span) {
  auto end = Clock::now() + span;
  while (Clock::now() < end) ASSERT_EQ(keyboard.pollKey(), "");
}

TEST_F(Pty, TypedAheadKeysComeFirstThenTypedKeysDecoded) {
  TerminalKeyboard keyboard(slave, "q", nullptr);
  type("\x1b[1;5Cy");
  EXPECT_EQ(keyboard.pollKey(), "q");
  EXPECT_EQ(keyboard.waitKey(), ext(116));
  EXPECT_EQ(keyboard.pollKey(), "y");
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(Pty, SignalKeysArriveAsKeys) {
  TerminalKeyboard keyboard(slave, "", nullptr);
  type("\x03\x1a\x13\r");
  EXPECT_EQ(keyboard.waitKey(), "\x03");
  EXPECT_EQ(keyboard.waitKey(), "\x1a");
  EXPECT_EQ(keyboard.waitKey(), "\x13");
  EXPECT_EQ(keyboard.waitKey(), "\r");
}

TEST_F(Pty, DroppingWaitingKeysTakesThemAll) {
  TerminalKeyboard keyboard(slave, "", nullptr);
  EXPECT_EQ(keyboard.pollKey(), "");
  type("abc\x1bOP");
  int dropped = 0;
  while (!keyboard.pollKey().empty()) ++dropped;
  EXPECT_EQ(dropped, 4);
}

TEST_F(Pty, ALoneEscapeIsEscapeAfterAShortWait) {
  TerminalKeyboard keyboard(slave, "", nullptr);
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  auto start = Clock::now();
  EXPECT_EQ(keyboard.waitKey(), "\x1b");
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_GE(waited.count(), 15);
  EXPECT_LT(waited.count(), 500);
}

TEST_F(Pty, PollingWithoutKeysCostsNoSystemCallEachTime) {
  TerminalKeyboard keyboard(slave, "", nullptr);
  auto start = Clock::now();
  for (int i = 0; i < 1'000'000; ++i) ASSERT_EQ(keyboard.pollKey(), "");
  // A read of the terminal costs about a microsecond; a million of them would take a second.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
            250);
}

// While polls keep coming a key typed is found within a few ticks; after a pause in the polls
// (the program showed a failure and waited) the first poll looks at once.
TEST_F(Pty, PollsFindKeysSoonAndAtOnceAfterAPause) {
  TerminalKeyboard keyboard(slave, "", nullptr);
  pollFor(keyboard, std::chrono::milliseconds(10));
  ASSERT_EQ(write(master, "a", 1), 1);
  auto start = Clock::now();
  std::string key;
  while (key.empty() && Clock::now() - start < std::chrono::seconds(1)) key = keyboard.pollKey();
  EXPECT_EQ(key, "a");
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
            250);
  pollFor(keyboard, std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  type("b");
  EXPECT_EQ(keyboard.pollKey(), "b");
}

TEST_F(Pty, AHungUpTerminalEndsTheWait) {
  TerminalKeyboard keyboard(slave, "", nullptr);
  close(master);
  master = -1;
  EXPECT_EQ(keyboard.waitKey(), "");
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(Pty, CursorPositionReportIsTakenAndKeysAroundItKept) {
  type("k\x1b[7;9Rz");
  CursorQuery query = askCursorPosition(slave, slave, 200);
  EXPECT_EQ(query.row, 7);
  EXPECT_EQ(query.column, 9);
  EXPECT_EQ(query.typedAhead, "kz");
  EXPECT_EQ(sent(), "\x1b[6n");
}

TEST_F(Pty, NoCursorPositionReportWithinTheTimeout) {
  type("ab");
  auto start = Clock::now();
  CursorQuery query = askCursorPosition(slave, slave, 200);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_EQ(query.row, 0);
  EXPECT_EQ(query.typedAhead, "ab");
  EXPECT_GE(waited.count(), 150);
  EXPECT_LT(waited.count(), 1000);
}

ConsoleState smallConsole() {
  ConsoleState console;
  console.cells.assign(static_cast<size_t>(25 * 80), Cell{});
  console.rowChanged.assign(25, 0);
  return console;
}

TEST_F(Pty, DisplayHidesTheCursorDrawsAndHandsTheTerminalBack) {
  sizeTo25By80();
  TerminalDisplay display(slave, 5, 1);
  EXPECT_EQ(sent(), "\x1b[?25l");
  ConsoleState console = smallConsole();
  cellAt(console, 24, 1) = Cell{'M', 0x07, true};
  console.rowChanged[23] = 1;
  console.cursorRow = 24;
  console.cursorColumn = 1;
  display.flush(console);
  EXPECT_EQ(sent(), "\x1b[24H\x1b[0;37;40mM\b");
  display.showCursor(console, true);
  EXPECT_EQ(sent(), "\x1b[?25h");
  display.finish(console);
  // Colours reset, scroll region reset, cursor placed and shown, a line end (row 24 holds text;
  // the terminal turns LF into CR LF).
  EXPECT_EQ(sent(), "\x1b[0m\x1b[r\x1b[24H\x1b[?25h\r\r\n");
  display.flush(console);
  display.finish(console);
  EXPECT_EQ(sent(), "");
}

// The display times its own frames, with no keyboard polling anywhere: a change right after a
// frame waits, one a frame's time (1/60 s) later is shown by the next update.
TEST_F(Pty, DisplayPacesItsFramesByItself) {
  sizeTo25By80();
  TerminalDisplay display(slave, 5, 1);
  ConsoleState console = smallConsole();
  auto write = [&](char c) {
    cellAt(console, 3, 1) = Cell{static_cast<uint8_t>(c), 0x07, true};
    console.rowChanged[2] = 1;
  };
  write('A');
  auto framed = Clock::now();
  display.flush(console);
  write('B');
  display.update(console);
  bool soon = Clock::now() - framed < std::chrono::milliseconds(10);
  std::string first = sent();
  EXPECT_NE(first.find('A'), std::string::npos);
  if (soon) {
    EXPECT_EQ(first.find('B'), std::string::npos);
  }
  display.update(console);
  EXPECT_NE(sent().find('B'), std::string::npos);  // sent() waited far longer than a frame
}

}  // namespace
}  // namespace kelvo
