// What the terminal's display and keyboard cost the record loop when nothing is to be done: the
// keyboard poll after every record (no key typed) and the display update (no frame due), against
// a clock reading, the price of timing every poll by the clock.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "base/cell_screen.h"
#include "platform/terminal/terminal.h"

namespace kelvo {
namespace {

// A pseudo-terminal: the display and the keyboard work on `slave`; nobody types on `master`.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) abort();
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) abort();
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  int master;
  int slave;
};

// One poll per iteration through the interface, as the record loop makes it; the keyboard's
// timer signals are handled on this thread, so their cost is in the time per poll.
void pollKeyboard(benchmark::State& state) {
  Pty pty;
  TerminalKeyboard terminal(pty.slave, "", nullptr);
  Keyboard* keyboard = &terminal;
  benchmark::DoNotOptimize(keyboard);
  for (auto _ : state) benchmark::DoNotOptimize(keyboard->pollKey());
}
BENCHMARK(pollKeyboard);

// One update per iteration with nothing changed; a frame (empty, so nothing is written) at most
// every 1/60 s.
void updateDisplay(benchmark::State& state) {
  Pty pty;
  TerminalDisplay terminal(pty.slave, 0, 0);
  Display* display = &terminal;
  benchmark::DoNotOptimize(display);
  CellScreen screen;
  screen.cells.assign(static_cast<size_t>(screen.screenRows * screen.screenWidth), Cell{});
  screen.rowChanged.assign(static_cast<size_t>(screen.screenRows), 0);
  for (auto _ : state) display->update(screen);
}
BENCHMARK(updateDisplay);

// The price of timing every poll by a clock: 0 the exact clock, 1 the coarse one.
void readClock(benchmark::State& state) {
  const clockid_t clock = state.range(0) == 0 ? CLOCK_MONOTONIC : CLOCK_MONOTONIC_COARSE;
  timespec now;
  for (auto _ : state) {
    clock_gettime(clock, &now);
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(readClock)->ArgName("coarse")->Arg(0)->Arg(1);

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();
