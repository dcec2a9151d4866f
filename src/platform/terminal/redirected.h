// The display and keyboard when standard output or standard input is not a terminal.
#pragma once

#include <string>

#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"

namespace kelvo {

struct CellScreen;

// The final screen as plain text: every row up to its last non-blank cell, the rows up to the
// last one holding a non-blank cell, each ended by LF. The cells' bytes are written as they are
// (code page 850, like the screen they stand for); cells never written count as blanks.
std::string finalScreenText(const CellScreen& screen);

// No live display: finish() writes the final screen to standard output, once. Bells are not
// written.
class RedirectedDisplay final : public Display {
 public:
  void update(CellScreen&) override {}
  void flush(CellScreen&) override {}
  void showCursor(CellScreen&, bool) override {}
  void finish(CellScreen& screen) override;

 private:
  bool finished_ = false;
};

// Keys from standard input that is not a terminal: every byte is a key, read one at a time, so
// that each poll of the record loop takes exactly one byte while there are any.
class ByteKeyboard final : public Keyboard {
 public:
  explicit ByteKeyboard(int fd) : Keyboard(true), fd_(fd) {}
  // The next byte as a one-character key; "" at the end (and on a read error).
  std::string pollKey() override;
  std::string waitKey() override { return pollKey(); }

 private:
  int fd_;
};

}  // namespace kelvo
