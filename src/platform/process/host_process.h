// Small services of the host process: the system's direct console output, a short pause and
// the processors the process may use, and its worker threads.
#pragma once

#include <csignal>
#include <functional>
#include <string_view>
#include <thread>

namespace kelvo {

// The signals a fault of the thread that runs raises (a bad address, a bus error, an arithmetic
// or instruction fault): delivered to that thread, whichever it is.
inline constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Writes the bytes to standard output at once, whole (retrying short writes); errors are
// ignored, as nothing is left to report them to.
void writeStandardOutput(std::string_view bytes);

// The short pause before "Press any key to return to system" waits for a key.
void pauseBriefly();

// The processors this process may run on (its affinity mask: taskset and container limits
// count), at least 1.
int usableProcessors();

// Starts `body` on a thread that takes no signals but its own faults: the terminal's and the
// timer's signals keep going to the thread that runs the screen, while a fault in `body` reaches
// the handler that gives the terminal back (blocked, the system would end the process without
// it). Raises std::system_error when no thread can start.
std::thread startQuietThread(std::function<void()> body);

}  // namespace kelvo
