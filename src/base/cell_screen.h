// The character-cell screen: an 80-column grid of code page 850 characters with colour
// attributes, the cursor, and what changed since a display last looked. A value type: the
// text console applies the console rules to it, a display shows it, and the presenter
// compares it with what the terminal shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo {

struct Cell {
  uint8_t ch = ' ';      // code page 850 character
  uint8_t attr = 0x07;   // bits 0-3 foreground, 4-6 background, 7 blink
  bool written = false;  // false: the program never wrote it, the display keeps what it showed
  bool operator==(const Cell&) const = default;
};

struct CellScreen {
  int cursorRow = 1;     // 1 to screenRows
  int cursorColumn = 1;  // 1 to screenWidth + 1; screenWidth + 1 is the line-full state
  int screenWidth = 80;
  int screenRows = 25;
  int scrollTop = 1;
  int scrollBottom = 24;            // screenRows - 1: the last row is never moved by a scroll
  std::vector<Cell> cells;          // screenRows rows of screenWidth cells, row-major
  std::vector<uint8_t> rowChanged;  // per row (index row-1): changed since the display looked
  // Scrolls of rows scrollTop..scrollBottom and bells since the display last presented.
  int pendingScrolls = 0;
  int pendingBells = 0;
  bool operator==(const CellScreen&) const = default;
};

// The cell at a row and column (both from 1, within the screen).
inline Cell& cellAt(CellScreen& screen, int row, int column) {
  return screen.cells[static_cast<size_t>(row - 1) * static_cast<size_t>(screen.screenWidth) +
                      static_cast<size_t>(column - 1)];
}
inline const Cell& cellAt(const CellScreen& screen, int row, int column) {
  return screen.cells[static_cast<size_t>(row - 1) * static_cast<size_t>(screen.screenWidth) +
                      static_cast<size_t>(column - 1)];
}

// True when the screen holds all its cells (a screen not yet started holds none).
inline bool cellsReady(const CellScreen& screen) {
  return screen.cells.size() >=
         static_cast<size_t>(screen.screenRows) * static_cast<size_t>(screen.screenWidth);
}

}  // namespace kelvo
