// The line editor of the prompts: the entry being typed, the keys that edit it, and its
// drawing on the console. The editing is pure; only the drawing touches the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/text_console.h"

namespace kelvo {

// Longest entry the editor takes.
constexpr int MAX_ENTRY = 255;

// One entry in the making: starts empty, in overtype mode, with the cursor at its start.
struct LineEditor {
  std::string entry;
  int cursor = 0;  // index into entry, 0 to entry.size()
  bool insertMode = false;
};

// What a key asks of the caller once applyKey has handled it.
enum class EditOutcome {
  Continue,         // the entry or its cursor may have changed: draw it
  Done,             // Enter: the entry is complete
  Break,            // Ctrl+C or Ctrl+Break: break off the program
  Beep,             // the key is refused; nothing changed
  SwitchKeyLabels,  // Ctrl+T: switch the function-key label line
};

// Applies one key (one character, or 00h and a scan code) to the entry. Printable characters
// (every code from 32 up) overtype or insert at the cursor; a key that would make the entry
// longer than MAX_ENTRY changes nothing and gives Beep, as does any control or extended key
// the editor does not know.
EditOutcome applyKey(LineEditor& editor, std::string_view key);

// Where an entry stands on the screen: the cell of its first character (the column may be
// screenWidth + 1 when the prompt filled its row: the entry then starts on the next row), and
// how many cells the last drawing covered.
struct EntryPlace {
  int row = 1;
  int column = 1;
  int drawnLength = 0;
};

// The entry starts at the cursor, which must lie inside the scrolling area.
EntryPlace placeEntry(const ConsoleState& console);

// Writes the entry at its place, blanks what a longer earlier drawing left behind, and puts
// the console's cursor on the editor's cursor. Scrolls the scrolling area (moving the place up)
// when the entry or its cursor would run below it.
void drawEntry(ConsoleState& console, const LineEditor& editor, EntryPlace& place);

// The function-key label line on the last screen row, and the cells it covers while shown.
// It outlives one entry: it stays on until switched off again.
struct KeyLabelLine {
  bool shown = false;
  std::vector<Cell> covered;
};

// Shows the key numbers on the last row, or gives the row back the cells it had before.
// The cursor does not move.
void switchKeyLabels(ConsoleState& console, KeyLabelLine& labels);

}  // namespace kelvo
