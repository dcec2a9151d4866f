#include "output/text_console.h"

#include <algorithm>

#include "base/failure.h"

namespace kelvo {
namespace {

constexpr uint8_t BELL = 7;
constexpr uint8_t TAB = 9;
constexpr uint8_t LINE_FEED = 10;
constexpr uint8_t HOME = 11;
constexpr uint8_t FORM_FEED = 12;
constexpr uint8_t CARRIAGE_RETURN = 13;
constexpr uint8_t CURSOR_RIGHT = 28;
constexpr uint8_t CURSOR_LEFT = 29;
constexpr uint8_t CURSOR_UP = 30;
constexpr uint8_t CURSOR_DOWN = 31;

constexpr int TAB_WIDTH = 8;
constexpr int MIN_ROWS = 25;

// Bit c set: character c acts instead of being shown. The other codes below 32 are glyphs.
constexpr uint32_t CONTROL_CODES = (1u << BELL) | (1u << TAB) | (1u << LINE_FEED) | (1u << HOME) |
                                   (1u << FORM_FEED) | (1u << CARRIAGE_RETURN) |
                                   (1u << CURSOR_RIGHT) | (1u << CURSOR_LEFT) | (1u << CURSOR_UP) |
                                   (1u << CURSOR_DOWN);

bool isControl(char ch) {
  const auto code = static_cast<uint8_t>(ch);
  return code < 32 && ((CONTROL_CODES >> code) & 1u) != 0;
}

Cell* rowStart(ConsoleState& console, int row) { return &cellAt(console, row, 1); }

void fillRow(ConsoleState& console, int row, Cell cell) {
  std::fill_n(rowStart(console, row), console.screenWidth, cell);
  console.rowChanged[static_cast<size_t>(row - 1)] = 1;
}

// Moves rows scrollTop+1..scrollBottom up one row and blanks scrollBottom; the rows below the
// scrolling area stay. The display repeats it as a real scroll.
void scrollArea(ConsoleState& console) {
  Cell* top = rowStart(console, console.scrollTop);
  const size_t width = static_cast<size_t>(console.screenWidth);
  const size_t moved = static_cast<size_t>(console.scrollBottom - console.scrollTop) * width;
  std::copy(top + width, top + width + moved, top);
  fillRow(console, console.scrollBottom, Cell{' ', console.blankAttribute, true});
  std::fill(console.rowChanged.begin() + (console.scrollTop - 1),
            console.rowChanged.begin() + console.scrollBottom, uint8_t{1});
  ++console.pendingScrolls;
}

// The scroll owed by a run that started on the last row, made just before the first
// character or clear.
void scrollIfOwed(ConsoleState& console) {
  if (!console.scrollBeforeFirstWrite) return;
  console.scrollBeforeFirstWrite = false;
  scrollArea(console);
}

// Stores the characters at the start of `text` at the cursor, up to the end of the row and,
// when `controlsAct`, up to the first control character, in one pass; returns how many it
// stored. Cells that already hold the same character and attribute are left as they are, so an
// unchanged text leaves the row unmarked. The cursor must not be in the line-full state.
size_t storePrintable(ConsoleState& console, std::string_view text, bool controlsAct = true) {
  const auto stopsAt = [controlsAct](char ch) { return controlsAct && isControl(ch); };
  // cursorColumn is at most screenWidth + 1 (the line-full state): the room is never negative.
  const auto room =
      static_cast<size_t>(console.screenWidth + 1) - static_cast<size_t>(console.cursorColumn);
  const size_t limit = std::min(room, text.size());
  if (limit == 0 || stopsAt(text[0])) return 0;
  scrollIfOwed(console);
  Cell* cell = &cellAt(console, console.cursorRow, console.cursorColumn);
  const uint8_t attr = console.textAttribute;
  bool changed = false;
  size_t count = 0;
  for (; count < limit && !stopsAt(text[count]); ++count, ++cell) {
    const Cell wanted{static_cast<uint8_t>(text[count]), attr, true};
    changed |= !(*cell == wanted);
    *cell = wanted;
  }
  if (changed) console.rowChanged[static_cast<size_t>(console.cursorRow - 1)] = 1;
  console.cursorColumn += static_cast<int>(count);
  return count;
}

bool lineFull(const ConsoleState& console) { return console.cursorColumn > console.screenWidth; }

// Blanks up to the next tab stop (columns 9, 17, ... or the line-full state), at least one.
void writeTab(ConsoleState& console) {
  static constexpr std::string_view BLANKS =
      "                                                                                ";
  if (lineFull(console)) lineEnd(console);
  const int column = console.cursorColumn;
  const int stop =
      std::min((column - 1) / TAB_WIDTH * TAB_WIDTH + TAB_WIDTH + 1, console.screenWidth + 1);
  storePrintable(console, BLANKS.substr(0, static_cast<size_t>(stop - column)));
}

// Character 28: one column right, from the end of a row to the start of the next one inside
// the scrolling area (not from its last row).
void cursorRight(ConsoleState& console) {
  if (console.cursorColumn < console.screenWidth) {
    ++console.cursorColumn;
  } else if (console.cursorRow >= console.scrollTop && console.cursorRow < console.scrollBottom) {
    ++console.cursorRow;
    console.cursorColumn = 1;
  }
}

// Character 29: one column left, from column 1 to the end of the row above inside the scrolling
// area (not from its first row).
void cursorLeft(ConsoleState& console) {
  if (console.cursorColumn > 1) {
    --console.cursorColumn;
  } else if (console.cursorRow > console.scrollTop && console.cursorRow <= console.scrollBottom) {
    --console.cursorRow;
    console.cursorColumn = console.screenWidth;
  }
}

void actOnControl(ConsoleState& console, uint8_t code) {
  switch (code) {
    case BELL: beep(console); break;
    case TAB: writeTab(console); break;
    case LINE_FEED:
    case CARRIAGE_RETURN: lineEnd(console); break;
    case HOME:
      console.cursorRow = console.scrollTop;
      console.cursorColumn = 1;
      break;
    case FORM_FEED: clearScreen(console); break;
    case CURSOR_RIGHT: cursorRight(console); break;
    case CURSOR_LEFT: cursorLeft(console); break;
    case CURSOR_UP:
      if (console.cursorRow > console.scrollTop && console.cursorRow <= console.scrollBottom) {
        --console.cursorRow;
      }
      break;
    case CURSOR_DOWN:
      if (console.cursorRow >= console.scrollTop && console.cursorRow < console.scrollBottom) {
        ++console.cursorRow;
      }
      break;
  }
}

}  // namespace

void startConsole(ConsoleState& console, int rows, int cursorRow, int cursorColumn) {
  console = ConsoleState{};
  console.screenRows = std::max(rows, MIN_ROWS);
  console.scrollBottom = console.screenRows - 1;
  console.cells.assign(
      static_cast<size_t>(console.screenRows) * static_cast<size_t>(console.screenWidth), Cell{});
  console.rowChanged.assign(static_cast<size_t>(console.screenRows), 0);
  console.cursorRow = std::clamp(cursorRow, 1, console.screenRows);
  console.cursorColumn = std::clamp(cursorColumn, 1, console.screenWidth);
  if (console.cursorRow == console.screenRows) {
    console.cursorRow = console.scrollBottom;
    console.scrollBeforeFirstWrite = true;
  }
}

void clearScreen(ConsoleState& console) {
  scrollIfOwed(console);
  const Cell blank{' ', console.blankAttribute, true};
  for (int row = 1; row <= console.screenRows; ++row) fillRow(console, row, blank);
  console.cursorRow = 1;
  console.cursorColumn = 1;
}

void setColour(ConsoleState& console, int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    raiseFailure(ILLEGAL_FUNCTION_CALL);
  console.foreground = foreground;
  console.background = background;
  const int blink = foreground >= 16 ? 0x80 : 0;
  const auto attr = static_cast<uint8_t>((foreground & 15) + 16 * (background & 7) + blink);
  console.textAttribute = attr;
  console.blankAttribute = attr;
}

void moveCursor(ConsoleState& console, int row, int column) {
  if (row < 1 || row > console.screenRows) raiseFailure(ILLEGAL_FUNCTION_CALL);
  if (column < 1 || column > console.screenWidth) raiseFailure(ILLEGAL_FUNCTION_CALL);
  console.cursorRow = row;
  console.cursorColumn = column;
}

void writeItem(ConsoleState& console, std::string_view text) {
  const auto room =
      static_cast<size_t>(console.screenWidth + 1) - static_cast<size_t>(console.cursorColumn);
  if (text.size() > room && console.cursorColumn != 1) lineEnd(console);
  writeText(console, text);
}

void writeText(ConsoleState& console, std::string_view text) {
  while (!text.empty()) {
    if (isControl(text[0])) {
      actOnControl(console, static_cast<uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    if (lineFull(console)) lineEnd(console);
    text.remove_prefix(storePrintable(console, text));
  }
}

void writeGlyphs(ConsoleState& console, std::string_view text) {
  while (!text.empty()) {
    if (lineFull(console)) lineEnd(console);
    text.remove_prefix(storePrintable(console, text, false));
  }
}

void lineEnd(ConsoleState& console) {
  console.cursorColumn = 1;
  // A line end from the last row scrolls the area above it, which the last row is not part of.
  if (console.cursorRow == console.screenRows) console.cursorRow = console.scrollBottom;
  if (console.cursorRow != console.scrollBottom) {
    ++console.cursorRow;
  } else {
    scrollArea(console);
  }
}

void beep(ConsoleState& console) { ++console.pendingBells; }

}  // namespace kelvo
