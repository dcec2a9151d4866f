// The console's display and keyboard as this host provides them: the terminal when standard
// output or input is one, plain standard output and input otherwise.
#pragma once

#include <memory>

#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"

namespace kelvo {

struct ConsolePlatform {
  std::unique_ptr<Display> display;
  std::unique_ptr<Keyboard> keyboard;  // destroyed before the display, which it may call on
  int rows = 25;                       // screen rows: the terminal's, at least 25
  int cursorRow = 1;                   // where the system left the cursor
  int cursorColumn = 1;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
};

// Takes the console for the run. Standard output a terminal: the live display, as many rows as
// the terminal has (at least 25), the cursor where the terminal reports it (asked with a 200 ms
// timeout; no answer: the last row, column 1). Otherwise the final-screen display, 25 rows,
// cursor at row 1, column 1. Standard input a terminal: its decoded keys (keys typed before the
// start are kept); otherwise one byte per key. Any terminal involved is put into key mode (no
// echo, no signal keys) and given back on every way out: at exit, and through the signal
// handlers installed here.
ConsolePlatform openConsolePlatform();

}  // namespace kelvo
