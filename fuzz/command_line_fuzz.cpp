// The command line over arbitrary arguments: the tail joins them with single blanks and fails
// with 14 past 32,767 bytes; the split matches a reference written from the splitting rules.
#include <string>
#include <vector>

#include "base/failure.h"
#include "fuzz_input.h"
#include "run/command_line.h"

namespace kelvo::fuzz {
namespace {

CommandLine referenceSplit(std::string_view tail) {
  // Leading blanks skipped, cut at the first CR or 00h, a-z upper-cased, trailing blanks removed.
  size_t at = 0;
  while (at < tail.size() && tail[at] == ' ') ++at;
  std::string text;
  for (; at < tail.size() && tail[at] != '\r' && tail[at] != '\0'; ++at) {
    const char c = tail[at];
    text += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();

  CommandLine line;
  if (text.empty()) return line;
  line.kind = CommandLineKind::Usage;
  const size_t b1 = text.find(' ');
  if (text.find('?') != std::string::npos || b1 == std::string::npos) return line;
  line.kind = CommandLineKind::Settings;
  line.settings.inputPath = text.substr(0, b1);
  const size_t b2 = text.find(' ', b1 + 1);
  if (b2 == std::string::npos) {
    line.settings.delimiter = text.substr(b1 + 1);
    return line;
  }
  std::string delimiter = text.substr(b1 + 1, b2 - b1);
  while (!delimiter.empty() && delimiter.front() == ' ') delimiter.erase(0, 1);
  while (!delimiter.empty() && delimiter.back() == ' ') delimiter.pop_back();
  line.settings.delimiter = delimiter;
  line.settings.reportTarget = text.substr(b2 + 1);
  return line;
}

bool same(const CommandLine& a, const CommandLine& b) {
  return a.kind == b.kind && a.settings.inputPath == b.settings.inputPath &&
         a.settings.delimiter == b.settings.delimiter &&
         a.settings.reportTarget == b.settings.reportTarget;
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: arguments separated by 00h (an argument cannot hold one). The first byte, when set,
// repeats the arguments so that long tails are reached too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  const size_t repeats = input.byte() % 8 == 0 ? 200 : 1;
  const std::string_view raw = input.rest();
  std::string_view rest = raw;
  std::vector<std::string> arguments{"kelvo"};
  for (size_t end; (end = rest.find('\0')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    arguments.emplace_back(rest.substr(0, end));
  }
  arguments.emplace_back(rest);
  const size_t given = arguments.size() - 1;
  for (size_t r = 1; r < repeats; ++r) {
    for (size_t i = 1; i <= given; ++i) arguments.push_back(arguments[i]);
  }
  std::vector<const char*> argv;
  std::string joined;
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
    if (argv.size() > 2) joined += ' ';
    if (argv.size() > 1) joined += argument;
  }
  std::string tail;
  try {
    tail = commandTail(static_cast<int>(argv.size()), argv.data());
  } catch (const Failure& failure) {
    fuzz::expect(failure.code == 14 && joined.size() > MAX_COMMAND_TAIL, "tail refused");
    return 0;
  }
  fuzz::expect(tail == joined && tail.size() <= MAX_COMMAND_TAIL, "tail");
  fuzz::expect(fuzz::same(splitCommandLine(tail), fuzz::referenceSplit(tail)), "split");
  fuzz::expect(fuzz::same(splitCommandLine(raw), fuzz::referenceSplit(raw)), "split of raw bytes");
  return 0;
}
