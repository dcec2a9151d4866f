// A pipe whose writer a signal interrupts while it waits for room, as a window resize (SIGWINCH,
// handled with SA_RESTART) interrupts a write to a terminal: the write under way returns the
// short count of what it had passed on.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>

namespace kelvo {

inline void ignoreSignal(int) {}

// Runs `writer` on a thread of its own with the pipe's write end, which it must close (or have
// closed) when done; once the pipe is full, so that the writer waits for room in the middle of a
// write, sends it SIGWINCH; returns everything that came out of the read end.
inline std::string throughInterruptedPipe(const std::function<void(int writeEnd)>& writer) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  struct sigaction handled {
  }, earlier{};
  handled.sa_handler = ignoreSignal;
  handled.sa_flags = SA_RESTART;
  sigemptyset(&handled.sa_mask);
  sigaction(SIGWINCH, &handled, &earlier);

  const int capacity = fcntl(ends[0], F_GETPIPE_SZ);
  std::thread writing(writer, ends[1]);
  int queued = 0;
  for (int waited = 0; waited < 5000 && queued < capacity; ++waited) {
    ioctl(ends[0], FIONREAD, &queued);
    if (queued < capacity) usleep(1000);
  }
  pthread_kill(writing.native_handle(), SIGWINCH);

  std::string got;
  char block[4096];
  for (;;) {
    const ssize_t n = read(ends[0], block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(block, static_cast<size_t>(n));
  }
  writing.join();
  close(ends[0]);
  sigaction(SIGWINCH, &earlier, nullptr);
  return got;
}

// A text larger than a pipe holds, every block of it different.
inline std::string largeText() {
  std::string text;
  for (int i = 0; text.size() < 256 * 1024; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace kelvo
