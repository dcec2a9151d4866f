/*
 * Tests presentConsole, which turns a ConsoleState (80-column cells with written flags, changed
 * rows, pending scrolls and bells, a cursor) into terminal bytes, with a TerminalView that keeps
 * what has already been sent. Each frame's bytes go to Vt, a small terminal that records an error
 * for anything it does not expect, and expectShows then compares the emulated screen with the
 * console cell by cell. A second Vt, shell, holds the text that was on screen before the program
 * and is scrolled the same way, so that cells the console never wrote can be checked too. Screen
 * bundles all four, and its present() must scroll shell before the frame's bytes are applied.
 */
#include "platform/terminal/presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "output/text_console.h"
#include "platform/terminal/cp850_glyphs.h"

namespace kelvo {
namespace {

// A tiny VT terminal: enough of xterm to apply what the presenter sends, and strict about
// everything else (an unknown byte or sequence, or an automatic wrap, is recorded as an error).
struct VtCell {
  std::string glyph = " ";
  // sgr builds the value as the low four bits for the foreground, bits 4 to 6 for the background
  // and bit 7 for blink.
  int attr = -1;  // PC attribute of the colours drawn with; -1 the terminal's default colours
};

struct Vt {
  int rows, columns;
  std::vector<VtCell> cells;
  // Cursor position, both counted from 1.
  int row = 1, column = 1;
  // Set when a glyph lands in the last column; the next printable byte would then wrap, which
  // print reports as an error.
  bool waitingToWrap = false;
  // Scroll region, first and last row; bottom starts at the last row.
  int top = 1, bottom;
  // Attribute given to printed and scrolled-in cells; -1 while the default colours are in force.
  int pen = -1;
  bool cursorVisible = true;
  int bells = 0;
  std::vector<std::string> errors;

  Vt(int r, int c) : rows(r), columns(c), cells(static_cast<size_t>(r * c)), bottom(r) {}
  VtCell& at(int r, int c) { return cells[static_cast<size_t>((r - 1) * columns + c - 1)]; }
  const VtCell& at(int r, int c) const {
    return cells[static_cast<size_t>((r - 1) * columns + c - 1)];
  }

  // Moves rows first+1 to last up by one and blanks the last with the current pen, as a line feed
  // at the region's bottom does.
  void scrollUp(int first, int last) {
    for (int r = first; r < last; ++r)
      for (int c = 1; c <= columns; ++c) at(r, c) = at(r + 1, c);
    for (int c = 1; c <= columns; ++c) at(last, c) = VtCell{" ", pen};
  }
  // At the region's bottom the region scrolls; elsewhere the cursor moves down but never past the
  // last screen row.
  void lineFeed() {
    if (row == bottom)
      scrollUp(top, bottom);
    else if (row < rows)
      ++row;
  }
  void print(const std::string& glyph) {
    if (waitingToWrap) {
      errors.push_back("automatic wrap");
      column = 1;
      lineFeed();
      waitingToWrap = false;
    }
    at(row, column) = VtCell{glyph, pen};
    if (column == columns)
      waitingToWrap = true;
    else
      ++column;
  }
  void sgr(const std::vector<int>& ps) {
    static const int pcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int p : ps) {
      // Each parameter starts from the current pen, or 0x07 under the default colours; "0;97;40"
      // gives -1, then (0x07 & ~15) | (8 + 7) = 0x0F, then (0x0F & ~0x70) | 0 = 0x0F.
      int a = pen < 0 ? 0x07 : pen;
      if (p == 0) {
        pen = -1;
        continue;
      }
      if (p >= 30 && p <= 37)
        a = (a & ~15) | pcOfAnsi[p - 30];
      else if (p >= 90 && p <= 97)
        a = (a & ~15) | (8 + pcOfAnsi[p - 90]);
      else if (p >= 40 && p <= 47)
        a = (a & ~0x70) | (pcOfAnsi[p - 40] << 4);
      else if (p == 5)
        a |= 0x80;
      else if (p == 25)
        a &= ~0x80;
      else
        errors.push_back("SGR " + std::to_string(p));
      pen = a;
    }
  }
  void control(bool priv, const std::vector<int>& ps, char final) {
    // Parameter i, where a missing or zero value takes the default, as VT sequences do.
    auto p = [&](size_t i, int def) { return i < ps.size() && ps[i] > 0 ? ps[i] : def; };
    // Every control sequence cancels a pending wrap, so a cursor move after the last column is no
    // error.
    waitingToWrap = false;
    if (priv) {
      if (ps.size() == 1 && ps[0] == 25 && (final == 'h' || final == 'l'))
        cursorVisible = final == 'h';
      else
        errors.push_back("private sequence");
      return;
    }
    switch (final) {
      case 'H':
        row = std::min(p(0, 1), rows);
        column = std::min(p(1, 1), columns);
        break;
      // A and B stop at the region's edge when the cursor is inside the region, else at the
      // screen's edge.
      case 'A': row = std::max(row >= top ? top : 1, row - p(0, 1)); break;
      case 'B': row = std::min(row <= bottom ? bottom : rows, row + p(0, 1)); break;
      case 'C': column = std::min(columns, column + p(0, 1)); break;
      case 'D': column = std::max(1, column - p(0, 1)); break;
      case 'm': sgr(ps.empty() ? std::vector<int>{0} : ps); break;
      // A region is taken only when top lies above bottom; bottom is cut to the screen and the
      // cursor always goes home.
      case 'r':
        if (p(0, 1) < p(1, rows)) {
          top = p(0, 1);
          bottom = std::min(p(1, rows), rows);
        }
        row = column = 1;
        break;
      default: errors.push_back(std::string("sequence ") + final);
    }
  }
  void apply(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        // Only CSI sequences are understood; any other ESC, or one at the very end, stops parsing
        // with an error.
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          errors.push_back("lone ESC");
          return;
        }
        i += 2;
        bool priv = i < bytes.size() && bytes[i] == '?';
        if (priv) ++i;
        std::vector<int> ps;
        std::string number;
        // Collects parameters split by ';', an empty one counting 0: "1;24r" gives {1, 24}, while
        // no digits at all leave ps empty so defaults apply.
        while (i < bytes.size() &&
               (isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
          if (bytes[i] == ';') {
            ps.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
          } else
            number += bytes[i];
          ++i;
        }
        // Adds the last number, or a 0 when the sequence ended with ';'.
        if (!number.empty() || !ps.empty()) ps.push_back(number.empty() ? 0 : std::stoi(number));
        if (i >= bytes.size()) {
          errors.push_back("cut sequence");
          return;
        }
        control(priv, ps, bytes[i++]);
      } else if (b == '\r') {
        column = 1;
        waitingToWrap = false;
        ++i;
      } else if (b == '\n') {
        lineFeed();
        waitingToWrap = false;
        ++i;
      } else if (b == '\b') {
        column = std::max(1, column - 1);
        waitingToWrap = false;
        ++i;
      } else if (b == '\a') {
        ++bells;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        errors.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        // The UTF-8 lead byte gives the glyph's length, so each glyph from cp850Glyph fills one
        // cell.
        size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        print(bytes.substr(i, length));
        i += length;
      }
    }
  }
};

ConsoleState makeConsole(int rows) {
  ConsoleState console;
  console.screenRows = rows;
  // scrollBottom one above the last row keeps the bottom row out of the scrolling area.
  console.scrollBottom = rows - 1;
  console.cells.assign(static_cast<size_t>(rows * 80), Cell{});
  console.rowChanged.assign(static_cast<size_t>(rows), 0);
  return console;
}

// Marks each cell written and its row changed, as the console does; the text must end by column
// 80.
void put(ConsoleState& console, int row, int column, std::string_view text, uint8_t attr = 0x07) {
  for (char ch : text) {
    cellAt(console, row, column++) = Cell{static_cast<uint8_t>(ch), attr, true};
  }
  console.rowChanged[static_cast<size_t>(row - 1)] = 1;
}

// What the console does on a scroll of its scrolling area.
void scrollConsole(ConsoleState& console, uint8_t blankAttr) {
  auto rowStart = [&](int r) { return console.cells.begin() + (r - 1) * 80; };
  // Rows 2 to scrollBottom move up one; scrollBottom is then blanked with blankAttr and marked
  // written.
  std::move(rowStart(2), rowStart(console.scrollBottom + 1), rowStart(1));
  std::fill(rowStart(console.scrollBottom), rowStart(console.scrollBottom + 1),
            Cell{' ', blankAttr, true});
  // The presenter must replay this count of scrolls on the terminal.
  ++console.pendingScrolls;
}

// The terminal shows every written cell of the console as its glyph in its colours, the shell's
// text (moved by the scrolls) where the console never wrote, and the cursor at the console's.
void expectShows(const Vt& vt, const ConsoleState& console, const Vt& shell) {
  // A terminal error fails first, since the screen after a wrong sequence is meaningless.
  ASSERT_TRUE(vt.errors.empty()) << vt.errors.front();
  int rows = std::min(vt.rows, console.screenRows);
  for (int r = 1; r <= vt.rows; ++r) {
    for (int c = 1; c <= vt.columns; ++c) {
      const VtCell& shown = vt.at(r, c);
      // Rows or columns beyond the console, or cells never written, must still show the shell's
      // text.
      if (r <= rows && c <= 80 && cellAt(console, r, c).written) {
        const Cell& cell = cellAt(console, r, c);
        ASSERT_EQ(shown.glyph, cp850Glyph(cell.ch)) << "row " << r << " column " << c;
        ASSERT_EQ(shown.attr, cell.attr) << "row " << r << " column " << c;
      } else {
        ASSERT_EQ(shown.glyph, shell.at(r, c).glyph) << "unwritten row " << r << " column " << c;
      }
    }
  }
  // The cursor is cut to what the terminal can show: column 81, the line-full state, shows at 80
  // or at the terminal's last column.
  EXPECT_EQ(vt.row, std::min(console.cursorRow, rows));
  EXPECT_EQ(vt.column, std::min({console.cursorColumn, 80, vt.columns}));
}

struct Screen {
  Vt vt;
  Vt shell;  // the shell's text as it moves with the scrolls, without the program's cells
  TerminalView view;
  ConsoleState console;

  Screen(int termRows, int termColumns)
      : vt(termRows, termColumns),
        shell(termRows, termColumns),
        console(makeConsole(std::max(25, termRows))) {
    // Fills the terminal with letters 'a' + (r + c) % 26 so that text moved by scrolls, or
    // overwritten by mistake, shows up.
    for (int r = 1; r <= termRows; ++r)
      for (int c = 1; c <= termColumns; ++c)
        vt.at(r, c).glyph = std::string(1, static_cast<char>('a' + (r + c) % 26));
    shell = vt;
    resetView(view, termRows, termColumns);
  }
  std::string present() {
    // Scrolls beyond the region's height leave only blanks, so shell scrolls at most
    // min(pendingScrolls, bottom) times; bottom is cut to the terminal's rows.
    int bottom = std::min(console.scrollBottom, vt.rows);
    for (int i = 0; i < std::min(console.pendingScrolls, bottom); ++i) shell.scrollUp(1, bottom);
    std::string bytes = presentConsole(view, console);
    vt.apply(bytes);
    return bytes;
  }
};

TEST(Presenter, CellsNeverWrittenAreNotPainted) {
  Screen s(25, 80);
  s.console.cursorRow = 7;
  s.console.cursorColumn = 3;
  // Nothing written yet, so only the cursor is placed.
  EXPECT_EQ(s.present(), "\x1b[7;3H");
  expectShows(s.vt, s.console, s.shell);
}

TEST(Presenter, OnlyChangedCellsAreSentAndColoursOnlyWhenTheyChange) {
  Screen s(25, 80);
  put(s.console, 5, 1, "  1:  Size Min:    1 Max:    4");
  s.console.cursorRow = 6;
  s.console.cursorColumn = 1;
  std::string first = s.present();
  // The row's text has no lowercase m, so counting 'm' counts SGR sequences.
  EXPECT_EQ(std::count(first.begin(), first.end(), 'm'), 1);  // one SGR for the whole row
  expectShows(s.vt, s.console, s.shell);

  put(s.console, 5, 20, "2");
  // Only the changed cell is sent, and "\x1b[6H" puts the cursor back to row 6 column 1, the
  // column being the default.
  EXPECT_EQ(s.present(), "\x1b[5;20H2\x1b[6H");
  expectShows(s.vt, s.console, s.shell);
  EXPECT_EQ(s.present(), "");
}

struct AttributeCase {
  uint8_t attr;
  const char* sgr;
};

TEST(Presenter, AttributesBecomeSixteenColourSgrWithBlink) {
  const AttributeCase cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"},   {0x0E, "\x1b[0;93;40m"},
      {0x1F, "\x1b[0;97;44m"}, {0x8F, "\x1b[0;97;40;5m"}, {0x70, "\x1b[0;30;47m"},
      {0x4C, "\x1b[0;91;41m"},
  };
  for (const AttributeCase& c : cases) {
    Screen s(25, 80);
    put(s.console, 1, 1, "A", c.attr);
    // After the A the terminal cursor sits in column 2, and "\b" brings it back to the console's
    // cursor at row 1 column 1.
    EXPECT_EQ(s.present(), std::string("\x1b[H") + c.sgr + "A\b") << int(c.attr);
    expectShows(s.vt, s.console, s.shell);
  }
  Screen s(25, 80);
  put(s.console, 1, 1, "A", 0x8F);
  put(s.console, 1, 2, "B", 0x0F);
  put(s.console, 1, 3, "C", 0x0E);
  // Later cells send only what differs: 25 ends blink for B, 93 gives C its foreground; "\r" then
  // returns to column 1.
  EXPECT_EQ(s.present(), "\x1b[H\x1b[0;97;40;5mA\x1b[25mB\x1b[93mC\r");
}

TEST(Presenter, CellBytesNeverReachTheTerminalRaw) {
  Screen s(25, 80);
  // Escape sequences, a C1 introducer, CR, LF, FF, BS, 0xFF and DEL are stored as cell characters
  // and must each come out as a glyph.
  std::string hostile =
      "\x1b]0;x\x07\x1b[2J\x9b"
      "31m\r\n\x0c\x08\xff\x7f";
  put(s.console, 3, 1, hostile);
  std::string bytes = s.present();
  for (unsigned char b : bytes) {
    // Only ESC and the controls the presenter uses itself may appear; the bell count below shows
    // the stored BEL was drawn, not rung.
    EXPECT_TRUE(b >= 0x20 || b == 0x1B || b == '\b' || b == '\r' || b == '\n' || b == '\a');
  }
  expectShows(s.vt, s.console, s.shell);
  EXPECT_EQ(s.vt.bells, 0);
}

TEST(Presenter, ScrollsMoveTheShellTextThroughTheScrollRegion) {
  Screen s(25, 80);
  put(s.console, 24, 1, "bottom line");
  put(s.console, 25, 1, "last row");
  s.present();
  scrollConsole(s.console, 0x07);
  scrollConsole(s.console, 0x07);
  s.console.cursorRow = 24;
  s.console.cursorColumn = 1;
  std::string bytes = s.present();
  // The region is set to rows 1 to 24 and two line feeds replay the two scrolls, leaving row 25 in
  // place.
  EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos);
  EXPECT_NE(bytes.find("\n\n"), std::string::npos);
  expectShows(s.vt, s.console, s.shell);
  EXPECT_EQ(s.vt.at(22, 1).glyph, "b");  // "bottom line" moved up two rows
  EXPECT_EQ(s.vt.at(25, 1).glyph, "l");  // the last row stays
}

TEST(Presenter, ScrollingMoreThanTheRegionBlanksItOnce) {
  Screen s(25, 80);
  // 40 scrolls of a 24-row region come to 24 line feeds, the least that blanks the whole region.
  s.console.pendingScrolls = 40;
  for (int r = 1; r <= 24; ++r) put(s.console, r, 1, " ");
  std::string bytes = s.present();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 24);
  expectShows(s.vt, s.console, s.shell);
}

TEST(Presenter, BellsAreSoundedOnceEach) {
  Screen s(25, 80);
  s.console.pendingBells = 2;
  s.present();
  EXPECT_EQ(s.vt.bells, 2);
  EXPECT_EQ(s.console.pendingBells, 0);
  s.present();
  EXPECT_EQ(s.vt.bells, 2);
}

TEST(Presenter, TheLastColumnNeverWraps) {
  Screen s(25, 80);
  put(s.console, 10, 71, "0123456789");
  put(s.console, 11, 1, "X");
  s.console.cursorRow = 10;
  s.console.cursorColumn = 81;  // the line-full state: shown in the last column
  std::string bytes = s.present();
  // The 9 goes into column 80 and a cursor move, not a wrap, takes the output to row 11.
  EXPECT_NE(bytes.find("9\x1b[11HX"), std::string::npos);
  expectShows(s.vt, s.console, s.shell);
}

TEST(Presenter, SmallerTerminalsShowWhatFitsWithoutWrapping) {
  Screen s(20, 60);
  // 25 console rows of 80 characters on a 20 by 60 terminal: rows 21 to 25 and columns 61 to 80
  // are left out.
  for (int r = 1; r <= 25; ++r) put(s.console, r, 1, std::string(80, static_cast<char>('A' + r)));
  s.console.cursorRow = 24;
  s.console.cursorColumn = 70;
  s.present();
  expectShows(s.vt, s.console, s.shell);
  // The console cursor at row 24 column 70 shows at the terminal's last row and column.
  EXPECT_EQ(s.vt.row, 20);
  EXPECT_EQ(s.vt.column, 60);
  scrollConsole(s.console, 0x07);
  s.present();
  expectShows(s.vt, s.console, s.shell);
}

TEST(Presenter, WiderTerminalsKeepWhatIsRightOfColumn80) {
  Screen s(30, 100);
  for (int r = 1; r <= 30; ++r) put(s.console, r, 1, std::string(80, '#'));
  scrollConsole(s.console, 0x07);
  s.present();
  expectShows(s.vt, s.console, s.shell);
  // Column 81 lies past the console's width and keeps the shell's text even after the scroll.
  EXPECT_EQ(s.vt.at(5, 81).glyph, s.shell.at(5, 81).glyph);
}

// A window of any size is kept as at most MAX_VIEW_COLUMNS wide: the frames are the same as on
// a terminal of that width, and a window of 65535 by 65535 cells costs no more than its height.
TEST(Presenter, VeryWideTerminalsAreKeptNarrow) {
  Screen s(30, MAX_VIEW_COLUMNS + 44);
  for (int r = 1; r <= 30; ++r) put(s.console, r, 1, std::string(80, '#'));
  scrollConsole(s.console, 0x07);
  s.present();
  expectShows(s.vt, s.console, s.shell);
  TerminalView huge;
  resetView(huge, 65535, 65535);
  // The view keeps MAX_VIEW_COLUMNS cells per row whatever the width, so its size grows only with
  // the height.
  EXPECT_EQ(huge.cells.size(), size_t{65535} * MAX_VIEW_COLUMNS);
}

TEST(Presenter, LeavingShowsTheCursorAndEndsALineThatHoldsText) {
  Screen s(25, 80);
  put(s.console, 24, 1, "Min Fields:    2 Max Fields:    3");
  s.console.cursorRow = 24;
  s.console.cursorColumn = 1;
  s.present();
  // Leaving restores the default colours, the visible cursor and the full scroll region, and
  // because row 24 holds text the cursor moves to row 25 column 1.
  s.vt.apply(leaveTerminal(s.view, s.console));
  EXPECT_TRUE(s.vt.cursorVisible);
  EXPECT_EQ(s.vt.pen, -1);
  EXPECT_EQ(s.vt.bottom, 25);
  EXPECT_EQ(s.vt.row, 25);
  EXPECT_EQ(s.vt.column, 1);

  Screen empty(25, 80);
  put(empty.console, 3, 1, "The X file can not be located.");
  empty.console.cursorRow = 5;
  empty.console.cursorColumn = 1;
  empty.present();
  empty.vt.apply(leaveTerminal(empty.view, empty.console));
  // Row 5 holds no text, so leaving keeps the cursor where it was.
  EXPECT_EQ(empty.vt.row, 5);
  EXPECT_EQ(empty.vt.column, 1);
}

TEST(Presenter, AConsoleNotYetStartedShowsNothing) {
  TerminalView view;
  resetView(view, 25, 80);
  ConsoleState console;
  // A default ConsoleState has no rows, so the presenter sends nothing.
  EXPECT_EQ(presentConsole(view, console), "");
  EXPECT_FALSE(rowHoldsText(console, 1));
}

// Random screens over several frames: writes in random colours (all 256 bytes), scrolls, cells
// never written, terminals of several sizes; after every frame the terminal must show exactly
// what the console holds.
TEST(Presenter, RandomFramesKeepTheTerminalEqualToTheConsole) {
  const int sizes[][2] = {{25, 80}, {30, 100}, {20, 60}, {24, 80}, {25, 79}, {26, 81}, {10, 40}};
  // A fixed seed makes every failing round reproducible.
  std::mt19937 rng(850);
  for (int round = 0; round < 140; ++round) {
    const int* size = sizes[round % 7];
    Screen s(size[0], size[1]);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The presenter must set its own scroll region rather than trust the one it finds.
    s.vt.bottom = pick(2, s.vt.rows);  // a scroll region some earlier program left behind
    for (int frame = 0; frame < 6; ++frame) {
      int writes = pick(0, 60);
      for (int w = 0; w < writes; ++w) {
        int row = pick(1, s.console.screenRows);
        int column = pick(1, 80);
        // The length keeps each write inside the row: column 80 allows one character, column 1
        // eighty.
        int length = pick(1, 81 - column);
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(pick(0, 255));
        put(s.console, row, column, text,
            static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 0x07));
      }
      int scrolls = pick(0, 4) == 0 ? pick(1, 3) : 0;
      for (int i = 0; i < scrolls; ++i)
        scrollConsole(s.console, static_cast<uint8_t>(pick(0, 255)));
      s.console.pendingBells = pick(0, 1);
      s.console.cursorRow = pick(1, s.console.screenRows);
      s.console.cursorColumn = pick(1, 81);
      s.present();
      ASSERT_NO_FATAL_FAILURE(expectShows(s.vt, s.console, s.shell))
          << "round " << round << " frame " << frame;
    }
  }
}

}  // namespace
}  // namespace kelvo
