// The prompts of an empty command line: three questions answered in the line editor.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "output/text_console.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"
#include "run/line_editor.h"

namespace kelvo {

// What the prompts work with. The key label line lives here because Ctrl+T's choice holds
// from one prompt to the next.
struct PromptContext {
  ConsoleState& console;
  Display& display;
  Keyboard& keyboard;
  KeyLabelLine keyLabels{};
};

// Ctrl+C or Ctrl+Break at a prompt: "*Break*" stands after the entry and the program is to end
// with exit status 0 once its files are closed (see breakOff).
struct BreakRequested {};

// The single field an entry holds, or nullopt when it holds more (the entry is refused).
// Leading blanks (and tabs, LFs) are skipped; a field opening with a double quote runs to the
// next one, or to the end of the entry when there is none; any other field runs to the first
// comma with its trailing blanks removed. Only blanks may follow the field.
std::optional<std::string> takeField(std::string_view entry);

// Takes one entry at the cursor: shows the text cursor while waiting for keys and returns the
// entry when Enter is pressed, the console's cursor left where the editor's cursor stood.
// Raises INPUT_PAST_END when redirected input ends first; throws BreakRequested after writing
// "*Break*" at the end of the entry and discarding the keys typed ahead.
std::string editLine(PromptContext& ctx);

// Shows the prompt and returns the one field of the entry; a refused entry is answered with
// "Redo from start" (after an empty row) and the prompt is shown again.
std::string promptField(PromptContext& ctx, std::string_view prompt);

// Shows the prompt and returns the entry exactly as typed.
std::string promptLine(PromptContext& ctx, std::string_view prompt);

// The prompts: clears the screen, shows the banner and asks for the file, the delimiter and the
// report target (rows 3, 5 and 7 when nothing is refused). Returns false, with nothing more
// printed, when the file name or the delimiter is answered with nothing.
bool runPrompts(PromptContext& ctx, RunSettings& settings);

}  // namespace kelvo
