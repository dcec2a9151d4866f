// Memory versions of the console platform for tests: a display that only counts, and a clock
// that always reads the same.
#pragma once

#include "output/text_console.h"
#include "platform/process/clock.h"
#include "platform/terminal/display.h"

namespace kelvo {

class MemoryDisplay : public Display {
 public:
  void update(CellScreen&) override {}
  void flush(CellScreen&) override { ++flushes; }
  void showCursor(CellScreen&, bool visible) override { cursorShown = visible; }
  void finish(CellScreen&) override { ++finishes; }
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
