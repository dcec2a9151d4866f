#include "platform/terminal/tick_timer.h"

#include <ctime>

namespace kelvo {

namespace tick_detail {
volatile sig_atomic_t asked = 0;
volatile sig_atomic_t armed = 0;
volatile sig_atomic_t count = 0;
}  // namespace tick_detail

namespace {

timer_t gTimer;
bool gTried = false;
bool gCreated = false;

void setTimer(long intervalNs) {
  itimerspec period{};
  period.it_interval.tv_nsec = intervalNs;
  period.it_value.tv_nsec = intervalNs;
  timer_settime(gTimer, 0, &period, nullptr);
}

void onTick(int) {
  using namespace tick_detail;
  if (!asked) {
    setTimer(0);
    armed = 0;
    return;
  }
  asked = 0;
  count = (count + 1) & 0x3FFFFFFF;
}

bool createTimer() {
  struct sigaction action {};
  action.sa_handler = onTick;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  return timer_create(CLOCK_MONOTONIC, &event, &gTimer) == 0;
}

}  // namespace

void tick_detail::arm() {
  if (!gTried) {
    gTried = true;
    gCreated = createTimer();
  }
  if (!gCreated) {
    // No timer to be had: every call counts as a tick, so frames and reads still happen.
    count = (count + 1) & 0x3FFFFFFF;
    return;
  }
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarm, nullptr);  // a mask inherited from the parent would stop it
  armed = 1;
  setTimer(TICK_MS * 1'000'000L);
}

void stopTicking() {
  if (!tick_detail::armed) return;
  setTimer(0);
  tick_detail::armed = 0;
}

}  // namespace kelvo
