// Memory versions of the console platform for tests: a display that only counts, and a clock
// that always reads the same.
#pragma once

#include "output/text_console.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace kelvo {

class MemoryDisplay : public Display {
 public:
  void update(ConsoleState&) override {}
  void flush(ConsoleState&) override { ++flushes; }
  void showCursor(ConsoleState&, bool visible) override { cursorShown = visible; }
  void finish(ConsoleState&) override { ++finishes; }
  bool cursorShown = false;
  int flushes = 0;
  int finishes = 0;
};

class FixedClock : public Clock {
 public:
  ClockReading now() override {
    ++readings;
    return reading;
  }
  ClockReading reading;
  int readings = 0;
};

}  // namespace kelvo
