/*
 * Decides how a run gets its settings: the command tail is split, and then either the usage screen
 * ends the run, the split settings are taken as they stand, or the prompts ask for them on the
 * console.
 */
#include "run/argument_intake.h"

#include "output/banner.h"
#include "output/text_console.h"
#include "run/command_line.h"
#include "run/prompts.h"
#include "run/run_driver.h"

namespace kelvo {

void showUsage(ConsoleState& console) {
  static constexpr std::string_view lines[] = {
      "Usage:  KELVO name.fil delimitter [LogTo]",
      "",
      "Name.fil is the file that you want to search.",
      "Delimitter is the character that separates fields.",
      "LogTo is the optional file or device name to report to.",
      "",
  };
  clearScreen(console);
  writeItem(console, bannerLine);
  lineEnd(console);
  lineEnd(console);
  for (std::string_view line : lines) {
    writeItem(console, line);
    lineEnd(console);
  }
  moveCursor(console, 23, 1);
}

bool takeArguments(Run& run, std::string_view tail) {
  CommandLine line = splitCommandLine(tail);
  switch (line.kind) {
    case CommandLineKind::Usage: showUsage(run.console); return false;
    case CommandLineKind::Settings: run.settings = std::move(line.settings); return true;
    case CommandLineKind::Prompts: break;
  }
  // Only the Prompts kind reaches here, meaning the tail was empty. The prompts then fill
  // run.settings, and their result decides whether the run goes on.
  PromptContext prompts{run.console, run.platform.display, run.platform.keyboard};
  return runPrompts(prompts, run.settings);
}

}  // namespace kelvo
