// Writing the whole of a text to a host descriptor, as every file and device writer needs it.
#pragma once

#include <string_view>

namespace kelvo {

// What writeAll returns when a write took no byte at all, as distinct from a host errno.
constexpr int WRITE_TOOK_NOTHING = -1;

// Writes every byte of `bytes` to the open descriptor `fd`. A write interrupted by a signal
// before it took anything is made again, and a write that took only part of the bytes (a
// signal handled with SA_RESTART came in between, or the device takes less at a time) is
// followed by one for the rest. Returns 0 once every byte is written, else the errno of the
// write that failed or WRITE_TOOK_NOTHING; the bytes before that point are written. It calls
// nothing but write, so a signal handler may use it.
int writeAll(int fd, std::string_view bytes);

}  // namespace kelvo
