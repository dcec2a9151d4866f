// Argument intake: the run's settings from the command line or the prompts, or the usage screen.
#pragma once

#include <string_view>

namespace kelvo {

struct Run;
struct ConsoleState;

// Fills run.settings from the command tail, or from the prompts when the tail is empty.
// Returns false when the program ends here with exit status 0: the usage screen was shown or a
// prompt was answered with nothing.
bool takeArguments(Run& run, std::string_view tail);

// The usage screen; the cursor is left at row 23, column 1.
void showUsage(ConsoleState& console);

}  // namespace kelvo
