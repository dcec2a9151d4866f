// The terminal as the program's display and keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal/display.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/tick_timer.h"

namespace kelvo {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

// The size of the terminal at `fd`, or 25 by 80 when it does not tell.
TerminalSize terminalSize(int fd);

// The cursor position the terminal reported at the start (row 0 when it did not answer), and the
// bytes typed before or after the answer.
struct CursorQuery {
  int row = 0;
  int column = 0;
  std::string typedAhead;
};

// Asks the terminal for the cursor position: the request goes to `out`, the answer is read from
// `in` (a terminal in key mode) for at most `timeoutMs` milliseconds.
CursorQuery askCursorPosition(int out, int in, int timeoutMs);

// The live display on the terminal at `fd`: frames of the presenter, each sent in one write, at
// most about 60 a second from update() (timed by the display's own clock readings); a resize or
// a return from a stop repaints everything.
class TerminalDisplay final : public Display {
 public:
  // `cursorRow` and `cursorColumn`: where the terminal's cursor stands (0: unknown). Hides it.
  TerminalDisplay(int fd, int cursorRow, int cursorColumn);
  void update(CellScreen& screen) override;
  void flush(CellScreen& screen) override;
  void showCursor(CellScreen& screen, bool visible) override;
  void finish(CellScreen& screen) override;
  // Repaints the screen last shown when a resize or a return from a stop asked for it.
  void repaintIfAsked();

 private:
  void present(CellScreen& screen, std::string_view after = {});

  int fd_;
  TerminalView view_;
  CellScreen* shown_ = nullptr;
  bool cursorVisible_ = false;
  bool finished_ = false;
  int64_t lastFrameNs_ = 0;
};

// Keys from the terminal at `fd` (in key mode), decoded to the PC's keys.
class TerminalKeyboard final : public Keyboard {
 public:
  // `typedAhead`: bytes read before the keyboard existed. `whileWaiting` runs before and after
  // each wait for input (so that a resize during a wait repaints).
  TerminalKeyboard(int fd, std::string_view typedAhead, std::function<void()> whileWaiting);
  // While the calls keep coming (the record loop's, one after every record), reads the terminal
  // at most once a tick of its own timer (1 ms). Reads at every call while reads find bytes (so
  // that dropping the waiting keys takes them all), and at the first call after a wait or a
  // pause of a tick or more.
  std::string pollKey() override;
  // Waits in poll() without using the processor; "" when the terminal has hung up.
  std::string waitKey() override;

 private:
  void readAvailable();
  void expireIfDue(int64_t nowMs);

  int fd_;
  KeyDecoder decoder_;
  std::function<void()> whileWaiting_;
  TickTimer ticker_;
  unsigned lastReadTick_ = 0;
  int64_t lastByteMs_ = 0;
  bool lastReadFoundBytes_ = true;
  bool ended_ = false;
};

}  // namespace kelvo
