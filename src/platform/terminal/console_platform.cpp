/*
 * Builds the console's display and keyboard from what standard input and output turn out to be.
 * The handlers and the exit hook go in before any terminal enters key mode, so any later way out
 * restores it. The display is opened first because its cursor query may take up typed-ahead keys,
 * which are then handed to the terminal keyboard.
 */
#include "platform/terminal/console_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/terminal/redirected.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_guard.h"

namespace kelvo {

namespace {

constexpr int MINIMUM_ROWS = 25;
constexpr int SCREEN_WIDTH = 80;
constexpr int CURSOR_REPORT_TIMEOUT_MS = 200;

// The terminal's answer comes on the terminal itself: standard input when that is the
// terminal, else the terminal standard output shows, opened for reading.
CursorQuery askTerminalCursor(bool inputIsConsole) {
  if (inputIsConsole)
    return askCursorPosition(STDOUT_FILENO, STDIN_FILENO, CURSOR_REPORT_TIMEOUT_MS);
  const char* name = ttyname(STDOUT_FILENO);
  // O_NONBLOCK keeps the open and the query's reads from blocking on a terminal that does not
  // answer; O_NOCTTY keeps the open from making it the controlling terminal.
  int in = name ? open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (in < 0) return {};
  CursorQuery query = askCursorPosition(STDOUT_FILENO, in, CURSOR_REPORT_TIMEOUT_MS);
  close(in);
  query.typedAhead.clear();  // keys come from standard input, not from this terminal
  return query;
}

TerminalDisplay* openTerminalDisplay(ConsolePlatform& platform, std::string& typedAhead) {
  armDisplayRestore(STDOUT_FILENO);
  TerminalSize size = terminalSize(STDOUT_FILENO);
  platform.rows = std::max(MINIMUM_ROWS, size.rows);
  CursorQuery cursor = askTerminalCursor(platform.inputIsConsole);
  typedAhead = std::move(cursor.typedAhead);
  // A row of 0 means no report came in time; a report is clamped, e.g. row 40 on a 30-row terminal
  // becomes 30.
  if (cursor.row > 0) {
    platform.cursorRow = std::clamp(cursor.row, 1, platform.rows);
    platform.cursorColumn = std::clamp(cursor.column, 1, SCREEN_WIDTH);
  } else {
    platform.cursorRow = platform.rows;
    platform.cursorColumn = 1;
  }
  // Gets the raw reported position, 0 when unknown, not the clamped one.
  auto display = std::make_unique<TerminalDisplay>(STDOUT_FILENO, cursor.row, cursor.column);
  TerminalDisplay* shown = display.get();
  platform.display = std::move(display);
  return shown;
}

}  // namespace

ConsolePlatform openConsolePlatform() {
  ConsolePlatform platform;
  platform.inputIsConsole = isatty(STDIN_FILENO) == 1;
  platform.outputIsConsole = isatty(STDOUT_FILENO) == 1;
  installTerminalSignalHandlers();
  std::atexit(restoreTerminal);
  if (platform.inputIsConsole)
    takeTerminal(STDIN_FILENO);
  else if (platform.outputIsConsole)
    takeTerminal(STDOUT_FILENO);

  std::string typedAhead;
  TerminalDisplay* terminal = nullptr;
  if (platform.outputIsConsole)
    terminal = openTerminalDisplay(platform, typedAhead);
  else
    platform.display = std::make_unique<RedirectedDisplay>();

  if (platform.inputIsConsole) {
    std::function<void()> whileWaiting;
    // Captures the raw pointer, since the unique_ptr now lives in platform.display; the struct
    // destroys the keyboard before the display.
    if (terminal) whileWaiting = [terminal] { terminal->repaintIfAsked(); };
    platform.keyboard = std::make_unique<TerminalKeyboard>(STDIN_FILENO, typedAhead, whileWaiting);
  } else {
    platform.keyboard = std::make_unique<ByteKeyboard>(STDIN_FILENO);
  }
  return platform;
}

}  // namespace kelvo
