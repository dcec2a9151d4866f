/*
 * Turns the program's arguments into settings: commandTail joins them into one tail, and
 * splitCommandLine cleans it with cleanTail, then cuts it at its first two blanks.
 */
#include "run/command_line.h"

#include "base/dos_text.h"
#include "base/failure.h"

namespace kelvo {

std::string commandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
    if (tail.size() > MAX_COMMAND_TAIL) raiseFailure(OUT_OF_STRING_SPACE);
  }
  return tail;
}

namespace {

std::string cleanTail(std::string_view tail) {
  size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  tail.remove_prefix(start);
  // The length 2 keeps the 00h in the set; a plain literal would end before it.
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  std::string text = upperCased(tail);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

CommandLine splitCommandLine(std::string_view tail) {
  CommandLine result;
  std::string text = cleanTail(tail);
  if (text.empty()) return result;
  result.kind = CommandLineKind::Usage;
  if (text.find('?') != std::string::npos) return result;
  size_t b1 = text.find(' ');
  if (b1 == std::string::npos) return result;
  size_t b2 = text.find(' ', b1 + 1);

  result.kind = CommandLineKind::Settings;
  RunSettings& s = result.settings;
  s.inputPath = text.substr(0, b1);
  if (b2 == std::string::npos) {
    s.delimiter = text.substr(b1 + 1);
  } else {
    // The span keeps the second blank: in "A.CSV , LPT1" it is ", ", which trimBlanks makes ",".
    s.delimiter = trimBlanks(std::string_view(text).substr(b1 + 1, b2 - b1));
    s.reportTarget = text.substr(b2 + 1);
  }
  return result;
}

}  // namespace kelvo
