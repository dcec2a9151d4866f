// The command line: the tail the program was given, and how it becomes the run's settings.
#pragma once

#include <string>
#include <string_view>

#include "base/run_settings.h"

namespace kelvo {

// Longest command tail taken; a longer one fails with OUT_OF_STRING_SPACE.
constexpr size_t MAX_COMMAND_TAIL = 32767;

// The command tail: the program's arguments joined with single blanks (an empty argument thus
// gives two blanks). Raises OUT_OF_STRING_SPACE when it is longer than MAX_COMMAND_TAIL.
std::string commandTail(int argc, const char* const* argv);

// What the command line asks for.
enum class CommandLineKind { Prompts, Usage, Settings };

struct CommandLine {
  CommandLineKind kind = CommandLineKind::Prompts;
  RunSettings settings;  // filled for Settings only
};

// Cleans the tail (leading blanks skipped, cut at the first CR or 00h, a-z upper-cased, trailing
// blanks removed) and splits it: empty -> prompts; a question mark anywhere or a single word ->
// usage; else the file name up to the first blank, the delimiter up to the second blank (blanks
// trimmed), and the rest, untouched, as the report target. Only 20h is a blank.
CommandLine splitCommandLine(std::string_view tail);

}  // namespace kelvo
