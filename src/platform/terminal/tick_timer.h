// The keyboard poll's clock: a tick every TICK_MS while someone keeps asking, so that asking
// whether a read of the terminal is due costs a load and a store. A clock reading on every poll
// would add 5 ns (the coarse clock, which moves in 4 ms steps) or 23 ns (the exact one) to a
// poll that costs about 5 ns in all (bench/terminal_pace_bench), after records that take 37 ns
// each at the shortest. The ticks are a timer signal sent to the thread that asked, so they come
// while that thread runs, however busy the machine; the timer stops by itself after a tick in
// which nobody asked, so it runs only while the record loop does. Each timer is its own: the
// signal finds it by the value it carries.
#pragma once

#include <atomic>
#include <csignal>
#include <ctime>

namespace kelvo {

constexpr int TICK_MS = 1;

// Used and destroyed on one thread, the one whose polls it times.
class TickTimer {
 public:
  TickTimer() = default;
  ~TickTimer();
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  // Keeps the ticks coming, starting them when they had stopped.
  void keepTicking() {
    asked_.store(true, std::memory_order_relaxed);
    if (!armed_.load(std::memory_order_relaxed)) arm();
  }

  // Stops the ticks now: the caller is about to wait.
  void stop();

  // Whether the ticks are coming. Never true when the system has no timer to give.
  bool ticking() const { return armed_.load(std::memory_order_relaxed); }

  // The ticks so far; compare with !=.
  unsigned ticks() const { return count_.load(std::memory_order_relaxed); }

 private:
  enum class Timer { NOT_YET, CREATED, UNAVAILABLE };

  void arm();
  void setPeriod(long nanoseconds);
  static void onSignal(int, siginfo_t* info, void*);

  std::atomic<bool> asked_{false};  // someone asked since the last tick
  std::atomic<bool> armed_{false};
  std::atomic<unsigned> count_{0};
  Timer timer_ = Timer::NOT_YET;
  timer_t id_{};
};

}  // namespace kelvo
