/*
 * Tests the two parts of redirected-terminal support: finalScreenText, which turns a console's
 * cells into text, and ByteKeyboard, which takes keys byte by byte from a file descriptor. The
 * screen tests build a console by hand and write cells with put. The keyboard test feeds a pipe
 * whose writing end is closed.
 */
#include "platform/terminal/redirected.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "output/text_console.h"

namespace kelvo {
namespace {

// Gives a default-sized console a blank cell for each of screenRows times screenWidth positions
// and no changed rows, so put can reach any row and column up to the last, as the row 25 test
// needs.
ConsoleState blankConsole() {
  ConsoleState console;
  console.cells.assign(static_cast<size_t>(console.screenRows * console.screenWidth), Cell{});
  console.rowChanged.assign(static_cast<size_t>(console.screenRows), 0);
  return console;
}

void put(ConsoleState& console, int row, int column, std::string_view text) {
  // Each byte becomes a cell with attribute 0x07 and the flag set, one column to the right of the
  // last; nothing wraps at the row's end.
  for (char ch : text) cellAt(console, row, column++) = Cell{static_cast<uint8_t>(ch), 0x07, true};
}

TEST(FinalScreenText, RowsUpToTheirLastNonBlankCellAndNoTrailingBlankRows) {
  ConsoleState console = blankConsole();
  put(console, 1, 1, "Processing File:  SAMPLE.TXT   ");
  put(console, 3, 5, "Record:   3 ");
  put(console, 3, 50, "LAST RECORD PROCESSED");
  put(console, 5, 1, std::string(80, ' '));  // written blanks are blanks too
  EXPECT_EQ(finalScreenText(console),
            "Processing File:  SAMPLE.TXT\n"
            "\n"
            "    Record:   3                                  LAST RECORD PROCESSED\n");
}

TEST(FinalScreenText, AFullRowAndTheLastRowAreWrittenWhole) {
  ConsoleState console = blankConsole();
  put(console, 25, 1, std::string(80, 'x'));
  std::string text = finalScreenText(console);
  // The 24 blank rows above still give their line ends, but nothing follows row 25.
  EXPECT_EQ(text, std::string(24, '\n') + std::string(80, 'x') + "\n");
}

TEST(FinalScreenText, BytesAreWrittenAsTheCellsHoldThem) {
  ConsoleState console = blankConsole();
  put(console, 1, 1, "\x82t\xe9\x1b\x07");
  EXPECT_EQ(finalScreenText(console), "\x82t\xe9\x1b\x07\n");
}

TEST(FinalScreenText, NothingWrittenGivesNothing) {
  EXPECT_EQ(finalScreenText(blankConsole()), "");
  EXPECT_EQ(finalScreenText(ConsoleState{}), "");  // a console never started
}

TEST(ByteKeyboard, EveryPollTakesOneByteAndTheEndGivesNoKey) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The middle byte is a NUL, and closing the writing end lets the reads reach end of file.
  ASSERT_EQ(write(pipeFds[1], "n\0y", 3), 3);
  close(pipeFds[1]);
  ByteKeyboard keyboard(pipeFds[0]);
  EXPECT_EQ(keyboard.pollKey(), "n");
  EXPECT_TRUE(keyboard.keysMayCome());
  // A NUL byte comes back as a one-byte key, not as the empty string that means no key.
  EXPECT_EQ(keyboard.pollKey(), std::string(1, '\0'));
  EXPECT_EQ(keyboard.waitKey(), "y");
  // At end of input pollKey gives no key, and from then on keysMayCome is false and waitKey
  // returns at once.
  EXPECT_EQ(keyboard.pollKey(), "");
  EXPECT_FALSE(keyboard.keysMayCome());
  EXPECT_EQ(keyboard.waitKey(), "");
  close(pipeFds[0]);
}

}  // namespace
}  // namespace kelvo
