/*
 * Checks the line editor key by key and its drawing on the console. Each key script goes through
 * applyKey one key at a time. Each case then compares the outcome of the last key, the entry text
 * and the cursor index, which counts from 0. The drawing tests place an entry at the console
 * cursor with placeEntry, draw an editor built by editorWith, and read back rows and the console
 * cursor, which count from 1. The last test switches the key label row on and off with one
 * KeyLabelLine, passed to both calls.
 */
#include "run/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::freshConsole;
using screen_text::rowText;

// An extended key is two bytes: a 00h byte, then the scan code. The brace form keeps the leading
// 00h, which a C-string constructor would stop at.
std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
// Subtracting '@' gives the control code of a capital letter: ctrl('R') is 82 - 64 = 18, and
// ctrl('C') is 3.
std::string ctrl(char letter) { return std::string(1, static_cast<char>(letter - '@')); }

// Scan codes of the keys the cases use by name; other extended codes appear inline in the cases
// whose names say what they test.
const std::string LEFT = extended(75), RIGHT = extended(77), HOME = extended(71),
                  END = extended(79), INS = extended(82), DEL = extended(83),
                  CTRL_LEFT = extended(115), CTRL_RIGHT = extended(116), CTRL_END = extended(117);
// Plain keys are single bytes and need no 00h prefix.
const std::string BACKSPACE = "\b", TAB = "\t", ESC = "\x1b";

// A script of keys: an extended key as it is, any other text typed one character at a time.
std::vector<std::string> keysOf(const std::vector<std::string>& script) {
  std::vector<std::string> keys;
  for (const std::string& part : script) {
    // A 00h first byte marks an extended key, which must reach applyKey whole. Splitting it would
    // hand over a lone 00h and then the scan code as a typed character.
    if (!part.empty() && part[0] == '\0') {
      keys.push_back(part);
    } else {
      for (char c : part) keys.emplace_back(1, c);
    }
  }
  return keys;
}

// Applies the keys; returns the outcome of the last one.
EditOutcome applyKeys(LineEditor& editor, const std::vector<std::string>& script) {
  EditOutcome outcome = EditOutcome::Continue;
  // Outcomes of earlier keys are dropped, so a beep in the middle of a script shows only when it
  // comes from the last key.
  for (const std::string& key : keysOf(script)) outcome = applyKey(editor, key);
  return outcome;
}

// One table row: the key script, the entry and cursor expected afterwards, and the outcome of the
// final key, which is Continue unless the row names another.
struct EditCase {
  const char* what;
  std::vector<std::string> script;
  std::string entry;
  // Index into entry, counting from 0: it is 3 after typing "abc".
  int cursor;
  EditOutcome last = EditOutcome::Continue;
};

TEST(LineEditor, AppliesTheKeyTable) {
  // MAX_ENTRY bytes, the longest entry the cases expect to be kept; the last rows try keys that
  // would go past it.
  const std::string full(MAX_ENTRY, 'a');
  // Word moves stop at the start of a run of word characters, and '-', '_', '.' and blanks are not
  // word characters. So in "ab  cd-ef", Ctrl+Left from 9 stops at 7, then at 4. Tab moves to the
  // next multiple of 8, from 3 to 8. With 250 bytes the next stop, 256, is past MAX_ENTRY and the
  // key beeps; from 247 it reaches 248 and fits.
  const EditCase cases[] = {
      {"typing", {"abc"}, "abc", 3},
      {"overtype is the start mode", {"abc", HOME, "x"}, "xbc", 1},
      {"Ins inserts", {"abc", HOME, INS, "x"}, "xabc", 1},
      {"Ctrl+R inserts", {"abc", HOME, ctrl('R'), "xy"}, "xyabc", 2},
      {"Ins again overtypes", {"abc", HOME, INS, INS, "x"}, "xbc", 1},
      {"code 128 and up is typed", {"\xe9\x98"}, "\xe9\x98", 2},
      {"Backspace", {"abc", BACKSPACE}, "ab", 2},
      {"Backspace inside", {"abc", LEFT, BACKSPACE}, "ac", 1},
      {"Backspace at the start deletes at the cursor", {"abc", HOME, BACKSPACE}, "bc", 0},
      {"Backspace on nothing", {BACKSPACE}, "", 0},
      {"Del", {"abc", HOME, DEL}, "bc", 0},
      {"Del at the end", {"abc", DEL}, "abc", 3},
      {"Left", {"abc", LEFT}, "abc", 2},
      {"Left at the start", {"ab", HOME, LEFT}, "ab", 0},
      {"Right", {"ab", HOME, RIGHT}, "ab", 1},
      {"Right at the end types a blank", {"ab", RIGHT}, "ab ", 3},
      {"Home", {"abc", HOME}, "abc", 0},
      {"Ctrl+K", {"abc", ctrl('K')}, "abc", 0},
      {"End", {"abc", HOME, END}, "abc", 3},
      {"Ctrl+N", {"abc", HOME, ctrl('N')}, "abc", 3},
      {"Ctrl+Left to the previous word", {"ab  cd-ef", CTRL_LEFT}, "ab  cd-ef", 7},
      {"Ctrl+Left twice", {"ab  cd-ef", CTRL_LEFT, CTRL_LEFT}, "ab  cd-ef", 4},
      {"Ctrl+B to the start", {"ab  cd", ctrl('B'), ctrl('B'), ctrl('B')}, "ab  cd", 0},
      {"Ctrl+Left inside a word", {"hello", LEFT, CTRL_LEFT}, "hello", 0},
      {"Ctrl+Left with no word before", {"  ab", HOME, RIGHT, CTRL_LEFT}, "  ab", 0},
      {"underscore is no word character", {"a_b", CTRL_LEFT}, "a_b", 2},
      {"Ctrl+Right to the next word", {"ab  cd-ef", HOME, CTRL_RIGHT}, "ab  cd-ef", 4},
      {"Ctrl+F twice", {"ab  cd-ef", HOME, ctrl('F'), ctrl('F')}, "ab  cd-ef", 7},
      {"Ctrl+Right with no word after", {"ab  cd.", HOME, CTRL_RIGHT, CTRL_RIGHT}, "ab  cd.", 7},
      {"Ctrl+Right from blanks", {"  ab", HOME, CTRL_RIGHT}, "  ab", 2},
      {"Ctrl+End", {"abcd", LEFT, LEFT, CTRL_END}, "ab", 2},
      {"Ctrl+E", {"abcd", HOME, ctrl('E')}, "", 0},
      {"Esc", {"abcd", LEFT, ESC}, "", 0},
      {"Ctrl+U", {"abcd", ctrl('U')}, "", 0},
      {"Tab from the start", {TAB}, "        ", 8},
      {"Tab to the next multiple of 8", {"abc", TAB, "x"}, "abc     x", 9},
      {"Tab at a multiple of 8", {"abcdefgh", TAB}, "abcdefgh        ", 16},
      {"Tab overtypes", {"abcdefghij", HOME, TAB}, "        ij", 8},
      {"Tab overtypes past the end", {"abc", HOME, TAB}, "        ", 8},
      {"Tab inserts", {"abcdef", HOME, RIGHT, RIGHT, RIGHT, INS, TAB}, "abc     def", 8},
      {"Ctrl+J does nothing", {"ab", "\n"}, "ab", 2},
      {"F1 to F12 do nothing",
       {"ab", extended(59), extended(68), extended(133), extended(134)},
       "ab",
       2},
      {"Up beeps", {"ab", extended(72)}, "ab", 2, EditOutcome::Beep},
      {"Down beeps", {"ab", extended(80)}, "ab", 2, EditOutcome::Beep},
      {"Ctrl+Home beeps", {"ab", extended(119)}, "ab", 2, EditOutcome::Beep},
      {"Ctrl+PgDn beeps", {"ab", extended(118)}, "ab", 2, EditOutcome::Beep},
      {"Shift+F1 beeps", {"ab", extended(84)}, "ab", 2, EditOutcome::Beep},
      {"Ctrl+L beeps", {"ab", ctrl('L')}, "ab", 2, EditOutcome::Beep},
      {"Ctrl+A beeps", {"ab", ctrl('A')}, "ab", 2, EditOutcome::Beep},
      {"Ctrl+T switches the labels", {"ab", ctrl('T')}, "ab", 2, EditOutcome::SwitchKeyLabels},
      {"Enter ends wherever the cursor is", {"abc", HOME, "\r"}, "abc", 0, EditOutcome::Done},
      {"Ctrl+C breaks", {"ab", ctrl('C')}, "ab", 2, EditOutcome::Break},
      {"Ctrl+Break breaks", {"ab", extended(0)}, "ab", 2, EditOutcome::Break},
      {"the longest entry", {full}, full, MAX_ENTRY},
      {"one more character beeps", {full, "b"}, full, MAX_ENTRY, EditOutcome::Beep},
      {"overtype inside a full entry", {full, HOME, "b"}, "b" + full.substr(1), 1},
      {"insert into a full entry beeps", {full, HOME, INS, "b"}, full, 0, EditOutcome::Beep},
      {"Right at the end of a full entry beeps", {full, RIGHT}, full, MAX_ENTRY, EditOutcome::Beep},
      {"Tab that would overflow beeps",
       {full.substr(0, 250), TAB},
       full.substr(0, 250),
       250,
       EditOutcome::Beep},
      {"Tab that just fits", {full.substr(0, 247), TAB}, full.substr(0, 247) + " ", 248},
      {"Tab overtyping a full entry", {full, HOME, TAB}, std::string(8, ' ') + full.substr(8), 8},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new editor for each case, so every script starts in overtype mode with an empty entry and
    // the cursor at 0.
    LineEditor editor;
    EXPECT_EQ(applyKeys(editor, c.script), c.last);
    EXPECT_EQ(editor.entry, c.entry);
    EXPECT_EQ(editor.cursor, c.cursor);
  }
}

TEST(LineEditor, AFullEntryRefusesEveryLongerKeyButKeepsEditing) {
  LineEditor editor;
  applyKeys(editor, {std::string(MAX_ENTRY, 'a')});
  // At MAX_ENTRY bytes a typed character beeps and leaves the entry as it was. After Backspace
  // frees one byte, the same key appends again at index MAX_ENTRY - 1.
  EXPECT_EQ(applyKey(editor, "b"), EditOutcome::Beep);
  EXPECT_EQ(applyKey(editor, BACKSPACE), EditOutcome::Continue);
  EXPECT_EQ(applyKey(editor, "b"), EditOutcome::Continue);
  EXPECT_EQ(editor.entry, std::string(MAX_ENTRY - 1, 'a') + "b");
}

// An editor holding the text with the cursor at its end.
LineEditor editorWith(std::string text) {
  LineEditor editor;
  // The size is read before the move, since the moved-from text no longer holds it.
  editor.cursor = static_cast<int>(text.size());
  editor.entry = std::move(text);
  return editor;
}

TEST(LineEditor, DrawsAnEntryOverARowBoundary) {
  ConsoleState console = freshConsole();
  // The entry starts at row 3, column 70, so columns 70 to 80 take the first 11 of its 20
  // characters and row 4 takes the other 9. Cursor index 20 lands on row 4, column 10; index 5
  // lands on row 3, column 75.
  moveCursor(console, 3, 70);
  EntryPlace place = placeEntry(console);
  LineEditor editor = editorWith("ABCDEFGHIJKLMNOPQRST");
  drawEntry(console, editor, place);
  EXPECT_EQ(rowText(console, 3), std::string(69, ' ') + "ABCDEFGHIJK");
  EXPECT_EQ(rowText(console, 4), "LMNOPQRST");
  EXPECT_EQ(console.cursorRow, 4);
  EXPECT_EQ(console.cursorColumn, 10);

  editor.cursor = 5;
  drawEntry(console, editor, place);
  EXPECT_EQ(console.cursorRow, 3);
  EXPECT_EQ(console.cursorColumn, 75);
}

TEST(LineEditor, BlanksWhatAShorterEntryLeavesBehind) {
  ConsoleState console = freshConsole();
  writeText(console, "Q: ");
  EntryPlace place = placeEntry(console);
  LineEditor editor = editorWith("abcdef");
  drawEntry(console, editor, place);
  // The entry starts after "Q: " at column 4. Three deletes at the start shorten "abcdef" to
  // "def", so the second draw must blank the three cells the old text held past it.
  applyKeys(editor, {HOME, DEL, DEL, DEL});
  drawEntry(console, editor, place);
  EXPECT_EQ(rowText(console, 1), "Q: def");
  EXPECT_EQ(console.cursorColumn, 4);
}

TEST(LineEditor, ScrollsWhenTheEntryRunsBelowTheScrollingArea) {
  ConsoleState console = freshConsole();
  moveCursor(console, 25, 1);
  writeText(console, "last row");
  // Row 25 stays out of the scrolling. An entry at row 24, column 70 with 15 characters needs 4
  // cells on row 25, so the rows above scroll up one. The entry then starts on row 23 and "last
  // row" stays where it was.
  moveCursor(console, 24, 70);
  EntryPlace place = placeEntry(console);
  LineEditor editor = editorWith("ABCDEFGHIJKLMNO");
  drawEntry(console, editor, place);
  // The scroll shows in place.row, which names row 23 after the draw.
  EXPECT_EQ(place.row, 23);
  EXPECT_EQ(rowText(console, 23), std::string(69, ' ') + "ABCDEFGHIJK");
  EXPECT_EQ(rowText(console, 24), "LMNO");
  EXPECT_EQ(rowText(console, 25), "last row");
  EXPECT_EQ(console.cursorRow, 24);
  EXPECT_EQ(console.cursorColumn, 5);
}

TEST(LineEditor, ScrollsForTheCursorCellAfterAnEntryEndingAtTheLastColumn) {
  ConsoleState console = freshConsole();
  // Ten characters from column 71 fill the row exactly to column 80. The cursor cell after them
  // would be row 25, column 1, outside the scrolling rows, so the screen still scrolls one row.
  moveCursor(console, 24, 71);
  EntryPlace place = placeEntry(console);
  LineEditor editor = editorWith("ABCDEFGHIJ");
  drawEntry(console, editor, place);
  EXPECT_EQ(rowText(console, 23), std::string(70, ' ') + "ABCDEFGHIJ");
  EXPECT_EQ(console.cursorRow, 24);
  EXPECT_EQ(console.cursorColumn, 1);
}

TEST(LineEditor, KeyLabelLineShowsTheKeyNumbersAndGivesTheRowBack) {
  ConsoleState console = freshConsole();
  moveCursor(console, 25, 1);
  // Row 25 holds "kept" in colour 14 on 0, which is attribute 0Eh. Then the colour goes back to 7
  // on 0 and the cursor to row 5, column 9, so the second switch must bring back the row, its
  // attributes and the cursor.
  setColour(console, 14, 0);
  writeText(console, "kept");
  setColour(console, 7, 0);
  moveCursor(console, 5, 9);
  KeyLabelLine labels;
  // The first switch writes the key numbers across all 80 columns of row 25 in attribute 07h; the
  // second call, given the same labels, puts the row back.
  switchKeyLabels(console, labels);
  EXPECT_EQ(rowText(console, 25),
            "1       2       3       4       5       6       7       8       9       10");
  EXPECT_TRUE(screen_text::attributesAre(console, 25, 1, 80, 0x07));
  switchKeyLabels(console, labels);
  EXPECT_EQ(rowText(console, 25), "kept");
  EXPECT_TRUE(screen_text::attributesAre(console, 25, 1, 4, 0x0E));
  EXPECT_EQ(console.cursorRow, 5);
  EXPECT_EQ(console.cursorColumn, 9);
}

}  // namespace
}  // namespace kelvo
