/*
 * Checks writeConsoleDevice on a fresh ConsoleState from screen_text. CR and LF move the cursor,
 * and a CR LF pair counts as one line end even when split across writes. Every other byte shows as
 * a glyph in one column. Rows wrap after 80 columns, and the bottom row scrolls the screen, with
 * each scroll counted in pendingScrolls.
 */
#include "output/console_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/text_console.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::rowText;

TEST(ConsoleDevice, ACrLfPairIsOneLineEndAlsoAcrossWrites) {
  // Each case is the same text, with the pair split at a different place between writes.
  struct Case {
    std::vector<std::string_view> writes;
  };
  const Case cases[] = {
      {{"ab\r\ncd\r\n"}}, {{"ab\r", "\ncd\r", "\n"}}, {{"ab", "\r\n", "cd", "\r\n"}}};
  for (const Case& c : cases) {
    ConsoleState console = screen_text::freshConsole();
    for (std::string_view bytes : c.writes) writeConsoleDevice(console, bytes);
    EXPECT_EQ(rowText(console, 1), "ab");
    EXPECT_EQ(rowText(console, 2), "cd");
    // Row 3, column 1 means each pair moved down exactly once and returned to the first column.
    EXPECT_EQ(console.cursorRow, 3);
    EXPECT_EQ(console.cursorColumn, 1);
  }
}

TEST(ConsoleDevice, CrReturnsToColumnOneAndLfMovesDownInTheSameColumn) {
  ConsoleState console = screen_text::freshConsole();
  // "abc", then CR, then X overwrites the a. Two LFs go down two rows and stay in column 2, so the
  // b lands there. The final CRs leave the cursor in column 1.
  writeConsoleDevice(console, "abc\rX\n\nb\r\r");
  EXPECT_EQ(rowText(console, 1), "Xbc");
  EXPECT_EQ(rowText(console, 2), "");
  EXPECT_EQ(rowText(console, 3), " b");
  EXPECT_EQ(console.cursorRow, 3);
  EXPECT_EQ(console.cursorColumn, 1);
}

TEST(ConsoleDevice, EveryOtherByteShowsAsItsGlyph) {
  ConsoleState console = screen_text::freshConsole();
  writeConsoleDevice(console, "kept\r\n");
  // Bell, tab, home, form feed, the cursor keys, escape, and bytes of 80h and above: none acts.
  const std::string bytes = "\x07\x08\x09\x0b\x0c\x1b\x1c\x1d\x1e\x1f\x7f\x82\x9b\xff";
  // Each of these bytes takes one column as a glyph, so the cursor ends 14 columns on, on the same
  // row.
  writeConsoleDevice(console, bytes);
  EXPECT_EQ(rowText(console, 1), "kept");
  EXPECT_EQ(rowText(console, 2), bytes);
  EXPECT_EQ(console.cursorRow, 2);
  EXPECT_EQ(console.cursorColumn, 1 + static_cast<int>(bytes.size()));
  // 07h shows as a glyph, so no bell is queued.
  EXPECT_EQ(console.pendingBells, 0);
}

TEST(ConsoleDevice, LongLinesWrapAndTheBottomScrollsAsTheConsoleDoes) {
  ConsoleState console = screen_text::freshConsole();
  // Starts on row 23 so the text reaches the bottom row and scrolls.
  moveCursor(console, 23, 1);
  // 80 characters fill the row without a line end of their own: CR LF then ends it once.
  writeConsoleDevice(console, std::string(80, 'a') + "\r\n" + std::string(85, 'b') + "\r\n");
  EXPECT_EQ(rowText(console, 21), std::string(80, 'a'));
  EXPECT_EQ(rowText(console, 22), std::string(80, 'b'));
  EXPECT_EQ(rowText(console, 23), "bbbbb");
  EXPECT_EQ(rowText(console, 24), "");
  // Two scrolls: one when the 81st b wraps from row 24, and one for the CR LF that ends the b's on
  // row 24. So the a's move from row 23 to row 21.
  EXPECT_EQ(console.pendingScrolls, 2);
  EXPECT_EQ(console.cursorRow, 24);
  EXPECT_EQ(console.cursorColumn, 1);
}

}  // namespace
}  // namespace kelvo
