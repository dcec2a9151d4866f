// The failure trap: how every failure of a run ends the program.
#pragma once

#include <string_view>

#include "base/failure.h"

namespace kelvo {

struct Run;

// Reports the failure in bright white with two bells below the cursor ("ERROR:  " and the
// message), closes every open file writing out what is buffered, and returns the exit status
// (the failure code). A failure while closing ends with the plain failure report instead.
int trapFailure(Run& run, FailureCode code);

// The plain failure report: the display given back first, then on standard output a line end,
// the message and the failing step's location, a line end; files closed; the pause for a key
// when input and output are the console. Returns 255.
int plainFailureReport(Run& run, std::string_view message);

// After "*Break*" at a prompt: files closed, the pause for a key when input and output are the
// console. Returns 0.
int breakOff(Run& run);

}  // namespace kelvo
