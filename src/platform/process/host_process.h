// Small services of the host process: the system's direct console output, a short pause and
// the processors the process may use.
#pragma once

#include <string_view>

namespace kelvo {

// Writes the bytes to standard output at once, whole (retrying short writes); errors are
// ignored, as nothing is left to report them to.
void writeStandardOutput(std::string_view bytes);

// The short pause before "Press any key to return to system" waits for a key.
void pauseBriefly();

// The processors this process may run on (its affinity mask: taskset and container limits
// count), at least 1.
int usableProcessors();

}  // namespace kelvo
