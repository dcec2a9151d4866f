#include "platform/terminal/presenter.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "base/cell_screen.h"
#include "platform/terminal/cp850_glyphs.h"

namespace kelvo {

namespace {

// The PC's colour order (blue before red) to the terminal's (red before blue).
constexpr int ANSI_OF_PC_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
}

// A control sequence with one count, left out when it is 1 (the default).
std::string countedSequence(int count, char final) {
  std::string s = "\x1b[";
  if (count != 1) appendNumber(s, count);
  s += final;
  return s;
}

std::string absoluteMove(int row, int column) {
  std::string s = "\x1b[";
  if (row != 1 || column != 1) appendNumber(s, row);
  if (column != 1) {
    s += ';';
    appendNumber(s, column);
  }
  s += 'H';
  return s;
}

size_t cellIndex(const TerminalView& view, int row, int column) {
  return static_cast<size_t>(row - 1) * static_cast<size_t>(view.columns) +
         static_cast<size_t>(column - 1);
}

const ShownCell& shownAt(const TerminalView& view, int row, int column) {
  return view.cells[cellIndex(view, row, column)];
}

ShownCell& shownAt(TerminalView& view, int row, int column) {
  return view.cells[cellIndex(view, row, column)];
}

// The shown cells between the cursor and the target, reprinted, when they are known and in the
// colours in force and that is shorter than `limit` bytes; else "".
std::string gapReprint(const TerminalView& view, int row, int from, int to, size_t limit) {
  std::string gap;
  for (int column = from; column < to; ++column) {
    const ShownCell& cell = shownAt(view, row, column);
    if (!cell.known || cell.attr != view.attribute) return {};
    gap += cp850Glyph(cell.ch);
    if (gap.size() >= limit) return {};
  }
  return gap;
}

// The shortest way along a row from a known column to another.
std::string horizontalMove(const TerminalView& view, int row, int from, int to) {
  if (to == from) return {};
  std::string best;
  if (to > from) {
    best = countedSequence(to - from, 'C');
    std::string gap = gapReprint(view, row, from, to, best.size());
    return gap.empty() ? best : gap;
  }
  best = countedSequence(from - to, 'D');
  if (static_cast<size_t>(from - to) < best.size())
    best.assign(static_cast<size_t>(from - to), '\b');
  std::string viaReturn = "\r";
  if (to > 1) viaReturn += countedSequence(to - 1, 'C');
  if (viaReturn.size() < best.size()) best = viaReturn;
  return best;
}

// Cursor up and down stop at the scroll region's margins: they are used only where the region
// is known (it always starts at row 1) and the move does not cross its bottom.
bool verticalMoveSafe(const TerminalView& view, int from, int to) {
  return view.scrollBottom != 0 && ((from <= view.scrollBottom) == (to <= view.scrollBottom));
}

std::string cursorMove(const TerminalView& view, int row, int column) {
  std::string absolute = absoluteMove(row, column);
  if (view.cursorRow == 0) return absolute;
  std::string relative;
  if (row != view.cursorRow) {
    if (!verticalMoveSafe(view, view.cursorRow, row)) return absolute;
    relative = row < view.cursorRow ? countedSequence(view.cursorRow - row, 'A')
                                    : countedSequence(row - view.cursorRow, 'B');
  }
  relative += horizontalMove(view, row, view.cursorColumn, column);
  return relative.size() < absolute.size() ? relative : absolute;
}

struct Frame {
  TerminalView& view;
  std::string out;
};

void moveTo(Frame& frame, int row, int column) {
  TerminalView& view = frame.view;
  if (view.cursorRow == row && view.cursorColumn == column) return;
  frame.out += cursorMove(view, row, column);
  view.cursorRow = row;
  view.cursorColumn = column;
}

// SGR with only the parts that change (everything, after a reset, when the colours in force
// are unknown).
void setAttribute(Frame& frame, int attr) {
  int old = frame.view.attribute;
  if (old == attr) return;
  std::string& out = frame.out;
  out += "\x1b[";
  size_t start = out.size();
  auto add = [&](int code) {
    if (out.size() > start) out += ';';
    appendNumber(out, code);
  };
  int foreground = attr & 15;
  int background = (attr >> 4) & 7;
  bool blink = (attr & 0x80) != 0;
  if (old < 0) add(0);
  if (old < 0 || (old & 15) != foreground) {
    add((foreground < 8 ? 30 : 90) + ANSI_OF_PC_COLOUR[foreground & 7]);
  }
  if (old < 0 || ((old >> 4) & 7) != background) add(40 + ANSI_OF_PC_COLOUR[background]);
  if (old < 0 ? blink : ((old & 0x80) != 0) != blink) add(blink ? 5 : 25);
  out += 'm';
  frame.view.attribute = attr;
}

// Moves what the terminal shows in rows 1 to the scroll bottom (clipped to the terminal) up by
// the screen's pending scrolls: line feeds at the bottom of the scroll region.
void applyScrolls(Frame& frame, CellScreen& screen) {
  int count = screen.pendingScrolls;
  screen.pendingScrolls = 0;
  if (count <= 0) return;
  TerminalView& view = frame.view;
  int bottom = std::min(screen.scrollBottom, view.rows);
  int lines = std::min(count, bottom);
  if (bottom >= 2) {
    if (view.scrollBottom != bottom) {
      frame.out += "\x1b[1;";
      appendNumber(frame.out, bottom);
      frame.out += 'r';
      view.scrollBottom = bottom;
      view.cursorRow = view.cursorColumn = 0;  // setting the region homes the cursor
    }
    moveTo(frame, bottom, 1);
    frame.out.append(static_cast<size_t>(lines), '\n');
  }
  auto rowStart = [&](int row) {
    return view.cells.begin() + static_cast<ptrdiff_t>(row - 1) * view.columns;
  };
  std::move(rowStart(1 + lines), rowStart(bottom + 1), rowStart(1));
  // The terminal blanks the rows that come in, in colours that depend on the terminal.
  std::fill(rowStart(bottom - lines + 1), rowStart(bottom + 1), ShownCell{});
  view.checkAllRows = true;
}

void paintRow(Frame& frame, const CellScreen& screen, int row, int width) {
  TerminalView& view = frame.view;
  for (int column = 1; column <= width; ++column) {
    const Cell& cell = cellAt(screen, row, column);
    if (!cell.written) continue;
    ShownCell& shown = shownAt(view, row, column);
    if (shown.known && shown.ch == cell.ch && shown.attr == cell.attr) continue;
    moveTo(frame, row, column);
    setAttribute(frame, cell.attr);
    frame.out += cp850Glyph(cell.ch);
    shown = ShownCell{cell.ch, cell.attr, true};
    if (column == view.columns) {
      // The terminal now waits to wrap; only an absolute move is safe from here.
      view.cursorRow = view.cursorColumn = 0;
    } else {
      view.cursorColumn = column + 1;
    }
  }
}

}  // namespace

void resetView(TerminalView& view, int rows, int columns) {
  view.rows = rows;
  // Only the console's 80 columns are ever painted: a wider terminal is kept as MAX_VIEW_COLUMNS
  // wide, whose last column is never reached, so a window of 65535 by 65535 costs no more than
  // a window of that height.
  view.columns = std::min(columns, MAX_VIEW_COLUMNS);
  view.cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(view.columns), ShownCell{});
  view.cursorRow = view.cursorColumn = 0;
  view.attribute = -1;
  view.scrollBottom = 0;
  view.checkAllRows = true;
}

std::string presentConsole(TerminalView& view, CellScreen& screen) {
  Frame frame{view, {}};
  if (screen.pendingBells > 0) frame.out.append(static_cast<size_t>(screen.pendingBells), '\a');
  screen.pendingBells = 0;
  applyScrolls(frame, screen);

  int rows = std::min(screen.screenRows, view.rows);
  int width = std::min(screen.screenWidth, view.columns);
  if (!cellsReady(screen)) return std::move(frame.out);
  bool marksUsable = screen.rowChanged.size() >= static_cast<size_t>(screen.screenRows);
  for (int row = 1; row <= rows; ++row) {
    if (view.checkAllRows || !marksUsable || screen.rowChanged[static_cast<size_t>(row - 1)]) {
      paintRow(frame, screen, row, width);
    }
  }
  std::fill(screen.rowChanged.begin(), screen.rowChanged.end(), 0);
  view.checkAllRows = false;

  moveTo(frame, std::clamp(screen.cursorRow, 1, rows), std::clamp(screen.cursorColumn, 1, width));
  return std::move(frame.out);
}

std::string leaveTerminal(TerminalView& view, const CellScreen& screen) {
  std::string out = "\x1b[0m\x1b[r";
  int row = std::clamp(screen.cursorRow, 1, std::min(screen.screenRows, view.rows));
  int column = std::clamp(screen.cursorColumn, 1, std::min(screen.screenWidth, view.columns));
  out += absoluteMove(row, column);
  out += "\x1b[?25h";
  view.attribute = -1;
  view.scrollBottom = view.rows;
  view.cursorRow = row;
  view.cursorColumn = column;
  if (rowHoldsText(screen, screen.cursorRow)) {
    out += "\r\n";
    view.cursorRow = view.cursorColumn = 0;
  }
  return out;
}

bool rowHoldsText(const CellScreen& screen, int row) {
  if (row < 1 || row > screen.screenRows || !cellsReady(screen)) return false;
  for (int column = 1; column <= screen.screenWidth; ++column) {
    const Cell& cell = cellAt(screen, row, column);
    if (cell.written && cell.ch != ' ') return true;
  }
  return false;
}

}  // namespace kelvo
