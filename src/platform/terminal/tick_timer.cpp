#include "platform/terminal/tick_timer.h"

#include <unistd.h>

// Older C libraries do not name the field.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace kelvo {

namespace {

sigset_t alarmOnly() {
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  return alarm;
}

}  // namespace

TickTimer::~TickTimer() {
  if (timer_ != Timer::CREATED) return;
  timer_delete(id_);
  // A tick that fell due just before reaches this thread on the way back from that call, unless
  // the thread blocks the signal: then it is taken here, before it can find a timer that is gone.
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGALRM)) {
    const sigset_t alarm = alarmOnly();
    const timespec none{};
    sigtimedwait(&alarm, nullptr, &none);
  }
}

void TickTimer::stop() {
  if (!armed_.load(std::memory_order_relaxed)) return;
  setPeriod(0);
  armed_.store(false, std::memory_order_relaxed);
}

void TickTimer::arm() {
  if (timer_ == Timer::NOT_YET) {
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event.sigev_value.sival_ptr = this;
    event.sigev_notify_thread_id = gettid();
    timer_ = timer_create(CLOCK_MONOTONIC, &event, &id_) == 0 ? Timer::CREATED : Timer::UNAVAILABLE;
  }
  // No timer to be had: the ticks never come, and every poll counts as due.
  if (timer_ == Timer::UNAVAILABLE) return;
  const sigset_t alarm = alarmOnly();
  pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);  // a mask inherited from the parent would stop it
  armed_.store(true, std::memory_order_relaxed);
  setPeriod(TICK_MS * 1'000'000L);
}

void TickTimer::setPeriod(long nanoseconds) {
  itimerspec period{};
  period.it_interval.tv_nsec = nanoseconds;
  period.it_value.tv_nsec = nanoseconds;
  timer_settime(id_, 0, &period, nullptr);
}

void TickTimer::onSignal(int, siginfo_t* info, void*) {
  if (info->si_code != SI_TIMER) return;  // a SIGALRM no timer sent
  TickTimer& timer = *static_cast<TickTimer*>(info->si_value.sival_ptr);
  if (timer.asked_.exchange(false, std::memory_order_relaxed)) {
    timer.count_.fetch_add(1, std::memory_order_relaxed);
  } else {
    timer.setPeriod(0);
    timer.armed_.store(false, std::memory_order_relaxed);
  }
}

}  // namespace kelvo
