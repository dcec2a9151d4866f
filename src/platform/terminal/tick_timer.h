// The keyboard poll's clock: a tick every TICK_MS from a thread of its own while someone keeps
// asking, so that asking whether a read of the terminal is due costs a load and a store. A clock
// reading would cost more than the whole poll: 5 ns for the coarse clock (which moves in 4 ms
// steps) or 23 ns for the exact one, against 4 ns for the poll (bench/terminal_pace_bench) and
// about 37 ns for a whole short record. The thread sleeps as soon as a tick passes in which
// nobody asked, so it runs only while the record loop does (it then takes under 1 % of a core);
// it takes no signals, which stay with the program's own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelvo {

constexpr int TICK_MS = 1;

class TickTimer {
 public:
  TickTimer() = default;
  ~TickTimer();  // ends the thread
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  // Keeps the ticks coming, starting them when they had stopped.
  void keepTicking() {
    asked_.store(true, std::memory_order_relaxed);
    if (!running_.load(std::memory_order_relaxed)) start();
  }

  // Stops the ticks now: the caller is about to wait.
  void stop();

  // Whether the ticks are coming. Never true when no thread could be started.
  bool ticking() const { return running_.load(std::memory_order_relaxed); }

  // The ticks so far; compare with !=.
  unsigned ticks() const { return count_.load(std::memory_order_relaxed); }

 private:
  void start();
  void run();

  std::atomic<bool> asked_{false};  // someone asked since the last tick
  std::atomic<bool> running_{false};
  std::atomic<unsigned> count_{0};
  bool unavailable_ = false;  // the thread could not be started
  std::mutex mutex_;          // guards quitting_ and the changes of running_
  std::condition_variable changed_;
  bool quitting_ = false;
  std::thread thread_;
};

}  // namespace kelvo
