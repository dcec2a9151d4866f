/*
 * Thin wrappers over POSIX calls for output, sleeping, processor affinity and thread start;
 * startQuietThread relies on a new thread inheriting the signal mask of the thread that creates
 * it.
 */
#include "platform/process/host_process.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "base/write_all.h"

namespace kelvo {

void writeStandardOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void pauseBriefly() {
  timespec pause{0, 500'000'000};
  // A signal cuts the sleep short and nanosleep leaves the remainder in `pause`, so the loop
  // sleeps only what is left.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

int usableProcessors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  return std::max(1, CPU_COUNT(&usable));
}

std::thread startQuietThread(std::function<void()> body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  for (int signal : FAULT_SIGNALS) sigdelset(&all, signal);
  pthread_sigmask(SIG_BLOCK, &all, &previous);  // the new thread starts with this mask
  try {
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace kelvo
