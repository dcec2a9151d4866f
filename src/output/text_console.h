// The text console: an 80-column colour character-cell screen with its own cursor. The cells
// are the display's text memory; the platform's display presents them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/cell_screen.h"

namespace kelvo {

// The console's state: the cell screen and the console rules' own state on top of it.
struct ConsoleState : CellScreen {
  int foreground = 7;
  int background = 0;
  uint8_t textAttribute = 0x07;
  uint8_t blankAttribute = 0x07;
  // The run started with the cursor on the last row: rows scrollTop..scrollBottom scroll up
  // once just before the first character or clear.
  bool scrollBeforeFirstWrite = false;
  bool operator==(const ConsoleState&) const = default;
};

// Sets up the console for a screen of `rows` rows (fewer count as 25), no cell written yet,
// colours 7 on 0, the cursor where the system left it (held within the screen); a cursor on
// the last row moves up one row and arms scrollBeforeFirstWrite.
void startConsole(ConsoleState& console, int rows, int cursorRow, int cursorColumn);

// Blanks every row in blankAttribute (the cells count as written) and puts the cursor at row 1,
// column 1.
void clearScreen(ConsoleState& console);

// Sets the colours for what is written next; foreground 0-31, background 0-15, else
// ILLEGAL_FUNCTION_CALL.
void setColour(ConsoleState& console, int foreground, int background);

// Moves the cursor; row 1 to screenRows, column 1 to screenWidth, else ILLEGAL_FUNCTION_CALL.
void moveCursor(ConsoleState& console, int row, int column);

// Writes one output item under the fit rule: an item longer than the room left on the row,
// with the cursor not in column 1, starts on the next row.
void writeItem(ConsoleState& console, std::string_view text);

// Writes the characters at the cursor in textAttribute, acting on the control characters 7,
// 9-13 and 28-31 instead of showing them. After column screenWidth the cursor is line-full; the
// next printable character first ends the line. A written cell given the character and
// attribute it already holds does not mark its row changed.
void writeText(ConsoleState& console, std::string_view text);

// Writes the characters as writeText does, but shows every one as its glyph: no character acts.
void writeGlyphs(ConsoleState& console, std::string_view text);

// Ends the line: column 1 of the next row, scrolling rows scrollTop..scrollBottom at the bottom
// (from the last row too, which the scroll leaves as it is).
void lineEnd(ConsoleState& console);

// Sounds the bell once: the display rings it when it next presents.
void beep(ConsoleState& console);

}  // namespace kelvo
