// The record loop's clock: a tick every 2 ms from a timer signal while the loop runs, so that
// asking whether a frame or a keyboard read is due costs a load and a store, not a clock
// reading (about 9 ns here, 16 ns per record for the display and the keyboard together).
#pragma once

#include <csignal>

namespace kelvo {

constexpr int TICK_MS = 2;

namespace tick_detail {
extern volatile sig_atomic_t asked;  // someone asked since the last tick
extern volatile sig_atomic_t armed;
extern volatile sig_atomic_t count;
void arm();
}  // namespace tick_detail

// Keeps the ticks coming; called by every update and poll of the record loop. The timer stops
// by itself after a tick in which nobody asked, so it runs only while the loop does.
inline void keepTicking() {
  tick_detail::asked = 1;
  if (!tick_detail::armed) tick_detail::arm();
}

// Stops the ticks now: the program is about to wait or pause.
void stopTicking();

// Whether the ticks are coming.
inline bool ticking() { return tick_detail::armed != 0; }

// The ticks so far, modulo 2^30; compare with != or with tickDistance.
inline int ticks() { return tick_detail::count; }

// Ticks from `earlier` to `later`, across the wrap.
inline int tickDistance(int earlier, int later) { return (later - earlier) & 0x3FFFFFFF; }

}  // namespace kelvo
