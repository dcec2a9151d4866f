#include "platform/process/host_process.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "base/write_all.h"

namespace kelvo {

void writeStandardOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void pauseBriefly() {
  timespec pause{0, 500'000'000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

int usableProcessors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  return std::max(1, CPU_COUNT(&usable));
}

}  // namespace kelvo
