// A pseudo-terminal standing in for a serial line in tests: the program writes to the slave
// side under a device name of its own, the test reads what arrived on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace kelvo {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
      slavePath_ = ptsname(master_);
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ready() const { return !slavePath_.empty(); }
  const std::string& slavePath() const { return slavePath_; }

  // Reads what the slave side sent until `count` bytes arrived or nothing more comes for a
  // short while.
  std::string read(size_t count) {
    std::string got;
    char buffer[512];
    while (got.size() < count) {
      pollfd waiting{master_, POLLIN, 0};
      if (poll(&waiting, 1, 500) <= 0) break;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace kelvo
