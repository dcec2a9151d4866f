// Memory versions of the console platform for tests: a display that only counts, a keyboard
// that hands out queued keys, and a clock that always reads the same.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "output/text_console.h"
#include "platform/process/clock.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"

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

// Redirected input: polls and waits take the keys in queue order, and the empty queue is its
// end (no key can come after it). Each wait notes whether the display showed the cursor and had
// flushed the screen since the last wait, as someone at the keyboard needs it.
class MemoryKeyboard : public Keyboard {
 public:
  explicit MemoryKeyboard(const MemoryDisplay& display) : Keyboard(true), display_(display) {}

  // Queues typed keys: a text that begins with 00h is one extended key, any other text one key
  // per character.
  void type(const std::vector<std::string>& script) {
    for (const std::string& part : script) {
      if (!part.empty() && part[0] == '\0') {
        keys.push_back(part);
      } else {
        for (char c : part) keys.emplace_back(1, c);
      }
    }
  }

  std::string pollKey() override { return next(); }
  std::string waitKey() override {
    shownWhileWaiting &= display_.cursorShown;
    flushedBeforeWaiting &= display_.flushes > flushesAtLastWait_;
    flushesAtLastWait_ = display_.flushes;
    return next();
  }

  std::deque<std::string> keys;  // a "" among them: no key waiting at that poll
  bool shownWhileWaiting = true;
  bool flushedBeforeWaiting = true;

 private:
  std::string next() {
    if (keys.empty()) {
      noMoreKeys();
      return "";
    }
    std::string key = keys.front();
    keys.pop_front();
    return key;
  }
  const MemoryDisplay& display_;
  int flushesAtLastWait_ = 0;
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
