// The presenter: the bytes that bring a terminal from what it shows to what the screen's cells
// hold. Pure: it writes nothing itself; the terminal display sends its result in one write().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

struct CellScreen;

// One cell as the terminal shows it; known = false when the program does not know what is there
// (never painted, or blanked by the terminal in a way it cannot be sure of).
struct ShownCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool known = false;
  bool operator==(const ShownCell&) const = default;
};

// What the terminal shows, as far as the program knows.
struct TerminalView {
  int rows = 25;  // the terminal's real size
  int columns = 80;
  std::vector<ShownCell> cells;  // rows x columns, row-major
  int cursorRow = 0;             // 0: unknown (also after a write into the last column, where
  int cursorColumn = 0;          // the terminal waits to wrap)
  int attribute = -1;            // attribute whose colours are in force; -1 unknown
  int scrollBottom = 0;          // bottom row of the scroll region in force; 0 unknown
  bool checkAllRows = true;      // compare every row, not only those the screen marked
};

// The widest view kept of a terminal: wider than any screen the console draws.
constexpr int MAX_VIEW_COLUMNS = 256;

// Forgets everything about the terminal (a new terminal, a resize, a return from a stop): every
// cell, the cursor, the colours and the scroll region become unknown.
void resetView(TerminalView& view, int rows, int columns);

// The bytes of one frame. Sounds the screen's pending bells, scrolls what the terminal shows
// by the screen's pending scrolls through the scroll region (so text the program never wrote
// moves with the screen), then paints the written cells that differ from the view (cells the
// program never wrote are left as they are), clipped to the terminal's size, and ends with the
// cursor at the screen's cursor. Updates the view to match, and consumes the screen's
// pendingScrolls, pendingBells and rowChanged marks.
std::string presentConsole(TerminalView& view, CellScreen& screen);

// The bytes that hand the terminal back after the last frame: default colours, the whole screen
// as scroll region, the cursor shown at the screen's cursor, and a line end when the cursor's
// row holds text, so that the shell's prompt comes below the screen.
std::string leaveTerminal(TerminalView& view, const CellScreen& screen);

// True when a row (from 1) holds a written cell other than a blank.
bool rowHoldsText(const CellScreen& screen, int row);

}  // namespace kelvo
