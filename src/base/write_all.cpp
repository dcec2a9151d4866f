/*
 * Writes in a loop, retrying on EINTR and resuming after partial writes.
 */
#include "base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace kelvo {

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this, a write taking nothing would repeat forever.
    if (n == 0) return WRITE_TOOK_NOTHING;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace kelvo
