/*
 * Tests the text console model. startConsole sizes the screen to at least 25 rows and places the
 * cursor. Writing, line ends and control codes then move the cursor across an 80-column grid, and
 * column 81 stands for a full line that has not yet wrapped. Rows 1 to 24 form the scrolling area,
 * and row 25 stays in place. Each change to a cell's character or attribute sets that row's entry
 * in rowChanged (index row - 1). Scrolls and bells are counted in pendingScrolls and pendingBells,
 * and refused colours or positions fail with code 5 and leave the state untouched.
 */
#include "output/text_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/failure.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::freshConsole;
using screen_text::rowText;

// Rows and columns count from 1, and column 81 is the line-full state.
struct Position {
  int row;
  int column;
};

testing::AssertionResult cursorIs(const ConsoleState& console, int row, int column) {
  if (console.cursorRow == row && console.cursorColumn == column)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "cursor at row " << console.cursorRow << " column " << console.cursorColumn
         << ", expected row " << row << " column " << column;
}

// A console with every row 1..25 holding its row number as text, and nothing marked changed.
ConsoleState numberedConsole() {
  ConsoleState console = freshConsole();
  for (int row = 1; row <= 25; ++row) {
    moveCursor(console, row, 1);
    writeText(console, "row " + std::to_string(row));
  }
  // Clearing the marks lets each test see only the rows its own steps changed.
  std::fill(console.rowChanged.begin(), console.rowChanged.end(), uint8_t{0});
  return console;
}

// Returns the code of the Failure that the action throws, or 0 when nothing is thrown; captureless
// lambdas convert to this function pointer.
int failureOf(void (*action)(ConsoleState&), ConsoleState& console) {
  try {
    action(console);
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

TEST(TextConsole, StartsWithNothingWrittenAndTheCursorWhereTheSystemLeftIt) {
  ConsoleState console;
  startConsole(console, 30, 10, 5);
  EXPECT_EQ(console.screenRows, 30);
  // The scrolling area ends one row above the last, so row 30 of 30 never scrolls.
  EXPECT_EQ(console.scrollBottom, 29);
  EXPECT_TRUE(cursorIs(console, 10, 5));
  EXPECT_FALSE(console.scrollBeforeFirstWrite);
  EXPECT_EQ(console.cells.size(), 30u * 80u);
  EXPECT_TRUE(std::none_of(console.cells.begin(), console.cells.end(),
                           [](const Cell& cell) { return cell.written; }));
  EXPECT_EQ(console.textAttribute, 0x07);

  // Asking for 12 rows still gives 25 rows and a scrolling area ending at row 24.
  startConsole(console, 12, 3, 1);  // a smaller screen still gets the 25 rows the layout needs
  EXPECT_EQ(console.screenRows, 25);
  EXPECT_EQ(console.scrollBottom, 24);
}

TEST(TextConsole, StartOnTheLastRowScrollsOnceBeforeTheFirstCharacter) {
  ConsoleState console;
  // Starting on the last row puts the cursor on row 24, but the scroll that this needs is held
  // back until something is written.
  startConsole(console, 25, 25, 7);
  EXPECT_TRUE(cursorIs(console, 24, 7));
  EXPECT_EQ(console.pendingScrolls, 0);
  moveCursor(console, 24, 7);  // moving writes nothing: still no scroll
  EXPECT_EQ(console.pendingScrolls, 0);

  writeText(console, "A");
  EXPECT_EQ(console.pendingScrolls, 1);
  EXPECT_EQ(rowText(console, 24), "      A");
  // The deferred scroll brings in a blank row 24 whose cells count as written, and "A" then lands
  // at its column 7.
  EXPECT_TRUE(cellAt(console, 24, 1).written);   // the blank row the scroll brought in
  EXPECT_FALSE(cellAt(console, 23, 1).written);  // moved up from row 24, never written
  EXPECT_FALSE(cellAt(console, 25, 1).written);  // the last row is not moved
  writeText(console, "B");
  // The deferred scroll happens only once, so a second write adds none.
  EXPECT_EQ(console.pendingScrolls, 1);
}

TEST(TextConsole, StartOnTheLastRowScrollsOnceBeforeTheFirstClear) {
  ConsoleState console;
  startConsole(console, 25, 25, 1);
  // A clear also triggers the one held-back scroll, and a second clear adds none.
  clearScreen(console);
  EXPECT_EQ(console.pendingScrolls, 1);
  clearScreen(console);
  EXPECT_EQ(console.pendingScrolls, 1);
}

TEST(TextConsole, EightyCharactersOnRow24WaitInTheLineFullState) {
  ConsoleState console = numberedConsole();
  moveCursor(console, 24, 1);
  // Eighty characters fill row 24 and leave the cursor at column 81 with no scroll yet.
  writeText(console, std::string(80, 'x'));
  EXPECT_TRUE(cursorIs(console, 24, 81));
  EXPECT_EQ(console.pendingScrolls, 0);
  EXPECT_EQ(rowText(console, 1), "row 1");

  // Only the line end scrolls: row 1 now holds "row 2", the x's move up to row 23, row 24 is blank
  // and row 25 is untouched.
  lineEnd(console);
  EXPECT_TRUE(cursorIs(console, 24, 1));
  EXPECT_EQ(console.pendingScrolls, 1);
  EXPECT_EQ(rowText(console, 1), "row 2");
  EXPECT_EQ(rowText(console, 23), std::string(80, 'x'));
  EXPECT_EQ(rowText(console, 24), "");
  EXPECT_EQ(rowText(console, 25), "row 25");
}

TEST(TextConsole, ALineEndInTheLineFullStateAdvancesOneRow) {
  ConsoleState console = freshConsole();
  moveCursor(console, 10, 1);
  writeText(console, std::string(80, 'x'));
  // A line end in the line-full state moves down one row, to 11 and not 12, so the pending wrap
  // and the line end count as a single row advance.
  lineEnd(console);
  EXPECT_TRUE(cursorIs(console, 11, 1));
}

TEST(TextConsole, The81stCharacterGoesToTheNextRow) {
  ConsoleState console = freshConsole();
  moveCursor(console, 10, 1);
  // The 81st character wraps to column 1 of the next row, leaving the cursor at column 2.
  writeText(console, std::string(80, 'x') + "y");
  EXPECT_EQ(rowText(console, 11), "y");
  EXPECT_TRUE(cursorIs(console, 11, 2));
}

TEST(TextConsole, LineEndScrollsOnlyFromTheBottomOfTheScrollingArea) {
  ConsoleState console = numberedConsole();
  moveCursor(console, 23, 40);
  lineEnd(console);
  EXPECT_TRUE(cursorIs(console, 24, 1));
  EXPECT_EQ(console.pendingScrolls, 0);

  // Only a line end on row 24, the bottom of the scrolling area, scrolls; all 24 scrolled rows are
  // marked changed and row 25 is not.
  lineEnd(console);
  EXPECT_TRUE(cursorIs(console, 24, 1));
  EXPECT_EQ(console.pendingScrolls, 1);
  EXPECT_EQ(rowText(console, 1), "row 2");
  EXPECT_EQ(rowText(console, 23), "row 24");
  EXPECT_EQ(rowText(console, 24), "");
  EXPECT_EQ(rowText(console, 25), "row 25");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(console.rowChanged[row - 1], 1) << row;
  EXPECT_EQ(console.rowChanged[24], 0);
}

TEST(TextConsole, ScrollBlanksTheBottomRowInTheBlankAttribute) {
  ConsoleState console = freshConsole();
  // Yellow on blue gives attribute 0x1E, and the scrolled-in row is filled with blanks in that
  // attribute, all marked written.
  setColour(console, 14, 1);
  moveCursor(console, 24, 1);
  lineEnd(console);
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(cellAt(console, 24, column), (Cell{' ', 0x1E, true})) << column;
  }
}

TEST(TextConsole, Row25TakesTextAndItsLineEndScrollsTheAreaAbove) {
  ConsoleState console = numberedConsole();
  moveCursor(console, 25, 1);
  writeText(console, "bottom");
  EXPECT_EQ(rowText(console, 25), "bottom");
  // A line end on row 25 scrolls rows 1 to 24 and puts the cursor at the start of row 24, while
  // row 25 keeps its text.
  lineEnd(console);
  EXPECT_TRUE(cursorIs(console, 24, 1));
  EXPECT_EQ(console.pendingScrolls, 1);
  EXPECT_EQ(rowText(console, 1), "row 2");
  EXPECT_EQ(rowText(console, 25), "bottom");
}

TEST(TextConsole, WritingInTheLineFullStateOnRow25ScrollsTheAreaAbove) {
  ConsoleState console = numberedConsole();
  moveCursor(console, 25, 1);
  // Eighty z's fill row 25, and the 81st scrolls the area above and lands at row 24, column 1.
  writeText(console, std::string(81, 'z'));
  EXPECT_EQ(console.pendingScrolls, 1);
  EXPECT_EQ(rowText(console, 24), "z");
  EXPECT_EQ(rowText(console, 25), std::string(80, 'z'));
  EXPECT_TRUE(cursorIs(console, 24, 2));
}

struct ItemCase {
  const char* name;
  Position start;
  int length;
  Position written;  // where the item's first character lands
  Position after;
};

// An item that does not fit in the columns left, and does not start at column 1, begins on the
// next row. For example, 21 characters at column 61 have only 20 columns left, so they start at
// 6,1 and end at 6,22. An item longer than 80 still wraps once it has started at column 1.
TEST(TextConsole, WriteItemStartsATooLongItemOnTheNextRow) {
  const ItemCase cases[] = {
      {"30 at column 41 fits", {5, 41}, 30, {5, 41}, {5, 71}},
      {"20 at column 61 fits", {5, 61}, 20, {5, 61}, {5, 81}},
      {"21 at column 61 moves", {5, 61}, 21, {6, 1}, {6, 22}},
      {"21 at column 1 stays", {5, 1}, 21, {5, 1}, {5, 22}},
      {"100 at column 1 wraps", {5, 1}, 100, {5, 1}, {6, 21}},
      {"100 at column 5 moves, then wraps", {5, 5}, 100, {6, 1}, {7, 21}},
      {"1 at column 80 fits", {5, 80}, 1, {5, 80}, {5, 81}},
  };
  for (const ItemCase& c : cases) {
    ConsoleState console = freshConsole();
    moveCursor(console, c.start.row, c.start.column);
    writeItem(console, std::string(static_cast<size_t>(c.length), 'i'));
    EXPECT_EQ(cellAt(console, c.written.row, c.written.column).ch, 'i') << c.name;
    if (c.written.column > 1) {
      // The cell before the item's start stays unwritten, so moving an item to the next row pads
      // nothing.
      EXPECT_FALSE(cellAt(console, c.written.row, c.written.column - 1).written) << c.name;
    }
    EXPECT_TRUE(cursorIs(console, c.after.row, c.after.column)) << c.name;
  }
}

TEST(TextConsole, WriteItemInTheLineFullState) {
  ConsoleState console = freshConsole();
  moveCursor(console, 5, 1);
  writeText(console, std::string(80, 'x'));
  // An empty item leaves the line-full state in place, and the next non-empty item wraps to row 6.
  writeItem(console, "");
  EXPECT_TRUE(cursorIs(console, 5, 81));
  writeItem(console, "y");
  EXPECT_EQ(rowText(console, 6), "y");
  EXPECT_TRUE(cursorIs(console, 6, 2));
}

// Codes 0 to 6, 8, 14 to 27, 127, 128 and 255 are drawn as glyphs in attribute 0x07, each taking
// one column. The codes left out (7, 9 to 13, 28 to 31) are the ones with actions.
TEST(TextConsole, CodesWithoutAnActionAreGlyphs) {
  std::string glyphs;
  for (int code = 0; code <= 6; ++code) glyphs += static_cast<char>(code);
  glyphs += '\x08';
  for (int code = 14; code <= 27; ++code) glyphs += static_cast<char>(code);
  glyphs += "\x7f\x80\xff";
  ConsoleState console = freshConsole();
  moveCursor(console, 2, 3);
  writeText(console, glyphs);
  EXPECT_TRUE(cursorIs(console, 2, 3 + static_cast<int>(glyphs.size())));
  for (size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(cellAt(console, 2, 3 + static_cast<int>(i)),
              (Cell{static_cast<uint8_t>(glyphs[i]), 0x07, true}))
        << "code " << int{static_cast<uint8_t>(glyphs[i])};
  }
}

struct MoveCase {
  const char* name;
  char code;
  Position start;
  Position after;
};

// Carriage return acts like line feed. Right and left wrap between rows, but not past rows 1 and
// 24. Up and down stay within rows 1 to 24, and on row 25 none of these codes moves the cursor. No
// case writes a cell or scrolls.
TEST(TextConsole, ControlCharactersMoveTheCursorWithoutWriting) {
  const MoveCase cases[] = {
      {"line feed", '\n', {10, 30}, {11, 1}},
      {"carriage return", '\r', {10, 30}, {11, 1}},
      {"home", '\x0b', {20, 30}, {1, 1}},
      {"right", '\x1c', {5, 10}, {5, 11}},
      {"right from column 80", '\x1c', {5, 80}, {6, 1}},
      {"right from column 80 of row 23", '\x1c', {23, 80}, {24, 1}},
      {"right from column 80 of row 24", '\x1c', {24, 80}, {24, 80}},
      {"right from column 80 of row 25", '\x1c', {25, 80}, {25, 80}},
      {"right from the line-full state", '\x1c', {5, 81}, {6, 1}},
      {"left", '\x1d', {5, 10}, {5, 9}},
      {"left from column 1", '\x1d', {5, 1}, {4, 80}},
      {"left from column 1 of row 2", '\x1d', {2, 1}, {1, 80}},
      {"left from column 1 of row 24", '\x1d', {24, 1}, {23, 80}},
      {"left from column 1 of row 1", '\x1d', {1, 1}, {1, 1}},
      {"left from column 1 of row 25", '\x1d', {25, 1}, {25, 1}},
      {"left from the line-full state", '\x1d', {5, 81}, {5, 80}},
      {"up", '\x1e', {2, 5}, {1, 5}},
      {"up from row 24", '\x1e', {24, 5}, {23, 5}},
      {"up from row 1", '\x1e', {1, 5}, {1, 5}},
      {"up from row 25", '\x1e', {25, 5}, {25, 5}},
      {"down", '\x1f', {1, 5}, {2, 5}},
      {"down from row 23", '\x1f', {23, 5}, {24, 5}},
      {"down from row 24", '\x1f', {24, 5}, {24, 5}},
      {"down from row 25", '\x1f', {25, 5}, {25, 5}},
  };
  for (const MoveCase& c : cases) {
    ConsoleState console = freshConsole();
    // moveCursor refuses column 81, as the refused-positions test shows.
    console.cursorRow = c.start.row;  // set directly: the line-full state cannot be moved to
    console.cursorColumn = c.start.column;
    writeText(console, std::string(1, c.code));
    EXPECT_TRUE(cursorIs(console, c.after.row, c.after.column)) << c.name;
    EXPECT_TRUE(std::none_of(console.cells.begin(), console.cells.end(), [](const Cell& cell) {
      return cell.written;
    })) << c.name;
    EXPECT_EQ(console.pendingScrolls, 0) << c.name;
  }
}

TEST(TextConsole, TabWritesBlanksToTheNextTabStop) {
  // Tab stops fall at columns 1, 9, 17 and so on up to 73, then 81. From 73 a tab fills columns 73
  // to 80 and reaches the line-full state.
  const MoveCase cases[] = {
      {"from column 1", '\t', {5, 1}, {5, 9}},
      {"from column 8", '\t', {5, 8}, {5, 9}},
      {"from column 9", '\t', {5, 9}, {5, 17}},
      {"from column 72", '\t', {5, 72}, {5, 73}},
      {"from column 73", '\t', {5, 73}, {5, 81}},
      {"from column 80", '\t', {5, 80}, {5, 81}},
      {"from the line-full state", '\t', {5, 81}, {6, 9}},
  };
  for (const MoveCase& c : cases) {
    ConsoleState console = freshConsole();
    setColour(console, 15, 0);
    console.cursorRow = c.start.row;
    console.cursorColumn = c.start.column;
    writeText(console, "\t");
    EXPECT_TRUE(cursorIs(console, c.after.row, c.after.column)) << c.name;
    // A tab from the line-full state wraps first, so its blanks start at column 1 of the next row,
    // reaching 6,9.
    const int from = c.after.row == c.start.row ? c.start.column : 1;
    for (int column = from; column < c.after.column; ++column) {
      EXPECT_EQ(cellAt(console, c.after.row, column), (Cell{' ', 0x0F, true})) << c.name;
    }
    if (c.after.column <= 80) {
      EXPECT_FALSE(cellAt(console, c.after.row, c.after.column).written) << c.name;
    }
  }
}

TEST(TextConsole, BellRingsWithoutMovingTheCursor) {
  ConsoleState console = freshConsole();
  writeText(console,
            "a\x07"
            "b");
  // The bell code and beep() each add one to pendingBells without moving the cursor, which is why
  // "a" and "b" sit side by side.
  beep(console);
  EXPECT_EQ(rowText(console, 1), "ab");
  EXPECT_EQ(console.pendingBells, 2);
}

TEST(TextConsole, FormFeedClearsTheScreen) {
  ConsoleState console = numberedConsole();
  moveCursor(console, 7, 7);
  // Form feed clears the screen and homes the cursor, so "Z" lands at row 1, column 1.
  writeText(console, "\x0cZ");
  EXPECT_EQ(rowText(console, 1), "Z");
  EXPECT_EQ(rowText(console, 25), "");
  EXPECT_TRUE(cursorIs(console, 1, 2));
}

TEST(TextConsole, ClearBlanksEveryRowInTheCurrentColours) {
  ConsoleState console = numberedConsole();
  setColour(console, 15, 0);
  moveCursor(console, 12, 12);
  // Every cell becomes a written blank in the current attribute 0x0F and all 25 rows are marked.
  // There is no scroll because the console did not start on the last row.
  clearScreen(console);
  EXPECT_TRUE(cursorIs(console, 1, 1));
  EXPECT_TRUE(std::all_of(console.cells.begin(), console.cells.end(), [](const Cell& cell) {
    return cell == Cell{' ', 0x0F, true};
  }));
  EXPECT_TRUE(std::all_of(console.rowChanged.begin(), console.rowChanged.end(),
                          [](uint8_t changed) { return changed == 1; }));
  EXPECT_EQ(console.pendingScrolls, 0);
}

TEST(TextConsole, ColoursMakeTheAttribute) {
  struct ColourCase {
    int foreground;
    int background;
    uint8_t attribute;
  };
  // The attribute is background times 16 plus foreground. A foreground of 16 to 31 sets 0x80 plus
  // foreground - 16, and the background adds only its value modulo 8. So 31 on 15 gives 0x80 +
  // 0x70 + 0x0F = 0xFF, and 7 on 8 gives 0x07. The values as given are still stored.
  const ColourCase cases[] = {
      {7, 0, 0x07}, {15, 0, 0x0F}, {14, 0, 0x0E},  {2, 1, 0x12},
      {7, 8, 0x07}, {16, 0, 0x80}, {31, 15, 0xFF}, {0, 7, 0x70},
  };
  for (const ColourCase& c : cases) {
    ConsoleState console = freshConsole();
    setColour(console, c.foreground, c.background);
    writeText(console, "A");
    EXPECT_EQ(cellAt(console, 1, 1), (Cell{'A', c.attribute, true}))
        << c.foreground << " on " << c.background;
    EXPECT_EQ(console.blankAttribute, c.attribute);
    EXPECT_EQ(console.foreground, c.foreground);
    EXPECT_EQ(console.background, c.background);
  }
}

TEST(TextConsole, RefusedColoursAndPositionsFailWithCode5AndChangeNothing) {
  // Foreground must be 0 to 31, background 0 to 15, row 1 to 25 and column 1 to 80; anything
  // outside these fails.
  void (*const refused[])(ConsoleState&) = {
      [](ConsoleState& c) { setColour(c, 32, 0); },   [](ConsoleState& c) { setColour(c, 0, 16); },
      [](ConsoleState& c) { setColour(c, -1, 0); },   [](ConsoleState& c) { setColour(c, 7, -1); },
      [](ConsoleState& c) { moveCursor(c, 24, 81); }, [](ConsoleState& c) { moveCursor(c, 0, 5); },
      [](ConsoleState& c) { moveCursor(c, 26, 1); },  [](ConsoleState& c) { moveCursor(c, 5, 0); },
  };
  for (auto* action : refused) {
    ConsoleState console = freshConsole();
    setColour(console, 14, 0);
    moveCursor(console, 3, 4);
    const ConsoleState before = console;
    EXPECT_EQ(failureOf(action, console), 5);
    // Comparing the whole state shows that a refused call leaves nothing half changed.
    EXPECT_TRUE(console == before);
  }
}

TEST(TextConsole, EveryRowAndColumnOfTheScreenCanBeMovedTo) {
  ConsoleState console = freshConsole();
  moveCursor(console, 25, 1);
  EXPECT_TRUE(cursorIs(console, 25, 1));
  moveCursor(console, 1, 80);
  EXPECT_TRUE(cursorIs(console, 1, 80));
}

// A row is marked only when a cell's character or attribute actually changes.
TEST(TextConsole, RewritingTheSameCellsLeavesTheRowUnmarked) {
  ConsoleState console = freshConsole();
  moveCursor(console, 4, 10);
  writeText(console, "same text");
  EXPECT_EQ(console.rowChanged[3], 1);
  console.rowChanged[3] = 0;

  moveCursor(console, 4, 10);
  writeText(console, "same text");
  EXPECT_EQ(console.rowChanged[3], 0);

  // The same characters in attribute 0x0F instead of 0x07 do count as a change.
  setColour(console, 15, 0);
  moveCursor(console, 4, 10);
  writeText(console, "same text");  // same characters, other attribute
  EXPECT_EQ(console.rowChanged[3], 1);
}

TEST(TextConsole, OnlyTheCellsWrittenCountAsWritten) {
  ConsoleState console = freshConsole();
  moveCursor(console, 2, 2);
  // Only cells the program writes, blanks included, count as written, and only their row is
  // marked.
  writeText(console, " ");  // a blank written by the program is written too
  EXPECT_FALSE(cellAt(console, 2, 1).written);
  EXPECT_TRUE(cellAt(console, 2, 2).written);
  EXPECT_FALSE(cellAt(console, 2, 3).written);
  EXPECT_EQ(console.rowChanged[0], 0);
  EXPECT_EQ(console.rowChanged[1], 1);
}

TEST(TextConsole, ControlCharactersSplitATextWithoutLosingCharacters) {
  ConsoleState console = freshConsole();
  // "ab" fills row 1, and carriage return moves to row 2. There, "cd" takes columns 1 and 2,
  // cursor right skips column 3, and "ef" takes 4 and 5. The tab writes blanks in 6 to 8, "g"
  // lands at 9, and line feed ends at 3,1.
  writeText(console,
            "ab\rcd\x1c"
            "ef\tg\n");
  EXPECT_EQ(rowText(console, 1), "ab");
  EXPECT_EQ(rowText(console, 2), "cd ef   g");
  EXPECT_EQ(cellAt(console, 2, 3).written, false);  // skipped by cursor right
  EXPECT_TRUE(cursorIs(console, 3, 1));
}

}  // namespace
}  // namespace kelvo
