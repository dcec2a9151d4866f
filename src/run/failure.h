// Failures: a failing step raises its failure code at once; only the failure trap catches it.
#pragma once

#include <string_view>

namespace kelvo {

// A failure of the run, named by its failure code (5 to 80). Thrown by raiseFailure and caught
// only by the failure trap at the top of the run.
struct Failure {
  int code;
};

// Raises the failure with the given code; never returns.
[[noreturn]] void raiseFailure(int code);

// The fixed message of a failure code: "" for 0, "Unprintable error" for a code without one.
std::string_view failureMessage(int code);

}  // namespace kelvo

namespace kelvo {

// A failure of the platform itself (no memory, a broken invariant, a failure while the trap
// closes files): it ends the program with the plain failure report and exit status 255.
struct PlainFailure {
  std::string_view message;
};

}  // namespace kelvo
