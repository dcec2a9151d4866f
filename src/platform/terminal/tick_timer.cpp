#include "platform/terminal/tick_timer.h"

#include <chrono>
#include <csignal>
#include <system_error>

namespace kelvo {

TickTimer::~TickTimer() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quitting_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void TickTimer::start() {
  if (unavailable_) return;  // every poll then counts as due
  std::lock_guard<std::mutex> lock(mutex_);
  running_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) {
    changed_.notify_one();
    return;
  }
  // Born with every signal blocked, so that a resize or a stop reaches the program's thread
  // and interrupts its wait for a key.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    unavailable_ = true;
    running_.store(false, std::memory_order_relaxed);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void TickTimer::stop() {
  if (!running_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  running_.store(false, std::memory_order_relaxed);
  changed_.notify_one();
}

void TickTimer::run() {
  const auto isRunning = [this] { return running_.load(std::memory_order_relaxed); };
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return quitting_ || isRunning(); });
    if (quitting_) return;
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(TICK_MS);
    if (changed_.wait_until(lock, due, [&] { return quitting_ || !isRunning(); })) continue;
    if (asked_.exchange(false, std::memory_order_relaxed))
      count_.fetch_add(1, std::memory_order_relaxed);
    else
      running_.store(false, std::memory_order_relaxed);
  }
}

}  // namespace kelvo
