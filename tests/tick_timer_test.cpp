#include "platform/terminal/tick_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace kelvo {
namespace {

using namespace std::chrono_literals;

// Asks for ticks for a while, as the keyboard does with every poll of the record loop.
void askFor(TickTimer& timer, std::chrono::milliseconds span) {
  auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) timer.keepTicking();
}

// On a loaded machine ticks that fall due while the process waits for a core arrive as one, so
// only some ticks, and never more than the time allows, are asked of the count.
TEST(TickTimer, TicksComeWhileAskedAndStopSoonAfter) {
  TickTimer timer;
  unsigned before = timer.ticks();
  askFor(timer, 40ms);
  unsigned passed = timer.ticks() - before;
  EXPECT_GE(passed, 1u);
  EXPECT_LE(passed, 40u / TICK_MS + 2);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(timer.ticking());
}

TEST(TickTimer, StoppingEndsTheTicksAtOnce) {
  TickTimer timer;
  askFor(timer, 5ms);
  timer.stop();
  EXPECT_FALSE(timer.ticking());
  unsigned stopped = timer.ticks();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(timer.ticks(), stopped);
}

TEST(TickTimer, ATimerTicksOnlyForThoseWhoAskIt) {
  TickTimer asked;
  TickTimer idle;
  askFor(asked, 20ms);
  EXPECT_GE(asked.ticks(), 1u);
  EXPECT_FALSE(idle.ticking());
  EXPECT_EQ(idle.ticks(), 0u);
}

// A tick that fell due while the thread held the signal back must not outlive its timer: it
// would find the timer gone.
TEST(TickTimer, EndingATimerTakesItsLastTickAlong) {
  auto timer = std::make_unique<TickTimer>();
  timer->keepTicking();
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
  std::this_thread::sleep_for(5ms);
  timer.reset();
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGALRM));
  pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
}

}  // namespace
}  // namespace kelvo
