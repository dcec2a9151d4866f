// The display that shows the screen's cells: a live terminal, or (output redirected) the
// final screen written as text when the program ends.
#pragma once

namespace kelvo {

struct CellScreen;

class Display {
 public:
  virtual ~Display() = default;
  // The cells may have changed: show them when a frame is due, at most about 60 a second. The
  // record loop calls it after drawing, at most once per 256 KiB of input, while it runs; it
  // never waits for the terminal.
  virtual void update(CellScreen& screen) = 0;
  // Shows everything now: before the program waits for a key, pauses or ends.
  virtual void flush(CellScreen& screen) = 0;
  // Shows or hides the text cursor (shown only during line entry and at the end).
  virtual void showCursor(CellScreen& screen, bool visible) = 0;
  // The program ends: the last frame, the cursor shown, the terminal given back (or, output
  // redirected, the final screen written). Safe to call more than once.
  virtual void finish(CellScreen& screen) = 0;
};

}  // namespace kelvo
