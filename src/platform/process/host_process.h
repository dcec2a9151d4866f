// Small services of the host process: the system's direct console output and a short pause.
#pragma once

#include <string_view>

namespace kelvo {

// Writes the bytes to standard output at once, whole (retrying short writes); errors are
// ignored, as nothing is left to report them to.
void writeStandardOutput(std::string_view bytes);

// The short pause before "Press any key to return to system" waits for a key.
void pauseBriefly();

}  // namespace kelvo
