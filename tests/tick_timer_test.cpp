#include "platform/terminal/tick_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kelvo {
namespace {

using namespace std::chrono_literals;

// Asks for ticks for a while, as the record loop does with every record.
void askFor(std::chrono::milliseconds span) {
  auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) keepTicking();
}

// On a loaded machine ticks that fall due while the process waits for a core arrive as one, so
// only some ticks, and never more than the time allows, are asked of the count.
TEST(TickTimer, TicksComeWhileAskedAndStopSoonAfter) {
  int before = ticks();
  askFor(40ms);
  int passed = tickDistance(before, ticks());
  EXPECT_GE(passed, 1);
  EXPECT_LE(passed, 40 / TICK_MS + 2);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ticking());
}

TEST(TickTimer, StoppingEndsTheTicksAtOnce) {
  askFor(5ms);
  stopTicking();
  EXPECT_FALSE(ticking());
  int stopped = ticks();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ticks(), stopped);
}

TEST(TickTimer, DistanceCountsAcrossTheWrap) {
  EXPECT_EQ(tickDistance(0x3FFFFFFE, 1), 3);
  EXPECT_EQ(tickDistance(5, 5), 0);
}

}  // namespace
}  // namespace kelvo
