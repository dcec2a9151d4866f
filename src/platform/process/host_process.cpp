#include "platform/process/host_process.h"

#include <unistd.h>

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

}  // namespace kelvo
