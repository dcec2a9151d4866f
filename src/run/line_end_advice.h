// Advice for a user whose file ends its lines with LF alone: records end at CR or CR LF only,
// so such a file reads as one long line and the run ends with the line-length failure.
#pragma once

#include <string_view>

namespace kelvo {

struct Run;

// The advice to write on standard error once the run has ended with `status` and the terminal
// is given back: the reason and a command that converts the file, when the run ended with the
// line-length failure on a line that held LF bytes; empty otherwise.
std::string_view lineEndAdvice(const Run& run, int status);

}  // namespace kelvo
