#include "output/progress_screen.h"

#include <algorithm>
#include <string>

#include "output/banner.h"
#include "output/number_templates.h"

namespace kelvo {
namespace {

constexpr int BLACK = 0;
constexpr int WHITE = 7;
constexpr int YELLOW = 14;
constexpr int BRIGHT_WHITE = 15;

constexpr int COUNTER_ROW = 3;
constexpr int COUNTER_COLUMN = 5;
constexpr int TABLE_TOP = 5;
constexpr int TABLE_ROWS = 18;
constexpr int LEFT_HALF = 1;
constexpr int RIGHT_HALF = 41;
constexpr int MESSAGE_ROW = 23;
constexpr int QUESTION_COLUMN = 50;
constexpr int REPORT_COLUMN = 40;
constexpr int COUNT_ROW = 24;
constexpr int LAST_RECORD_COLUMN = 50;

// The bit of TableOnScreen::shortenable for the field-count line.
constexpr uint64_t COUNT_LINE_BIT = uint64_t{1} << SCREEN_FIELDS;

void placeTableRow(ConsoleState& console, int position) {
  const int index = position - 1;
  moveCursor(console, TABLE_TOP + index % TABLE_ROWS, index < TABLE_ROWS ? LEFT_HALF : RIGHT_HALF);
}

// Sets `bit` of drawn.shortenable when the text just drawn is longer than the same statement
// with its minimum at the floor (0), that is when the minimum overflows its field; else clears it.
void markShortenable(TableOnScreen& drawn, uint64_t bit, const std::string& text,
                     const std::string& atFloor) {
  if (text.size() > atFloor.size()) {
    drawn.shortenable |= bit;
  } else {
    drawn.shortenable &= ~bit;
  }
}

// The rows of positions 1 to `shown` that are not on the screen with their values yet, each
// ended. A row is at most 40 characters (the position always fits its field; a length
// overflows its 4 positions by at most 5 characters), so from column 41 it still ends on its own
// row, and its line end only moves the cursor down: rows 5 to 22 lie above the bottom of the
// scrolling area. Rows not redrawn therefore keep the same cells a redraw would give them, and
// nothing else moves.
void drawTableRows(ConsoleState& console, TableOnScreen& drawn, const FieldLengthTable& table,
                   int shown) {
  std::string text;
  std::string atFloor;
  for (int position = 1; position <= shown; ++position) {
    const size_t at = static_cast<size_t>(position);
    const int32_t minLen = table.minLen[at];
    const int32_t maxLen = table.maxLen[at];
    if (position <= drawn.rowsDrawn && minLen == drawn.minLen[at] && maxLen == drawn.maxLen[at]) {
      continue;
    }
    const int64_t values[] = {position, minLen, maxLen};
    text.clear();
    applyTemplate(text, SCREEN_ROW_TEMPLATE, values);
    placeTableRow(console, position);
    writeText(console, text);
    lineEnd(console);
    drawn.minLen[at] = minLen;
    drawn.maxLen[at] = maxLen;
    const int64_t floorValues[] = {position, 0, maxLen};
    atFloor.clear();
    applyTemplate(atFloor, SCREEN_ROW_TEMPLATE, floorValues);
    markShortenable(drawn, uint64_t{1} << (position - 1), text, atFloor);
  }
  drawn.rowsDrawn = std::max(drawn.rowsDrawn, shown);
}

// The field-count line on row 24, not ended. Unchanged, it is not redrawn, but the cursor still
// goes where writing it left it.
void drawFieldCounts(ConsoleState& console, TableOnScreen& drawn, const FieldLengthTable& table) {
  if (drawn.countsDrawn && table.fewestFields == drawn.fewestFields &&
      table.mostFields == drawn.mostFields) {
    moveCursor(console, COUNT_ROW, drawn.countLineEnd);
    return;
  }
  const std::string text =
      applyTemplate(FIELD_COUNT_TEMPLATE, {table.fewestFields, table.mostFields});
  moveCursor(console, COUNT_ROW, 1);
  writeText(console, text);
  drawn.countsDrawn = true;
  drawn.fewestFields = table.fewestFields;
  drawn.mostFields = table.mostFields;
  drawn.countLineEnd = console.cursorColumn;
  markShortenable(drawn, COUNT_LINE_BIT, text,
                  applyTemplate(FIELD_COUNT_TEMPLATE, {0, table.mostFields}));
}

}  // namespace

void showRunHeader(ConsoleState& console, const RunSettings& settings) {
  clearScreen(console);
  setColour(console, BRIGHT_WHITE, BLACK);
  writeItem(console, bannerLine);
  lineEnd(console);
  setColour(console, WHITE, BLACK);
  writeItem(console, "Processing File:  ");
  writeItem(console, settings.inputPath);
  lineEnd(console);
}

void showRecordCounter(ConsoleState& console, int64_t recordsRead) {
  moveCursor(console, COUNTER_ROW, COUNTER_COLUMN);
  writeItem(console, "Record:  ");
  std::string number;  // short enough to stay in the string's own buffer: no allocation
  plainNumber(number, recordsRead);
  writeItem(console, number);
  lineEnd(console);
}

void showFieldTable(ConsoleState& console, TableOnScreen& drawn, const FieldLengthTable& table) {
  drawTableRows(console, drawn, table, std::clamp(table.mostFields, 0, SCREEN_FIELDS));
  drawFieldCounts(console, drawn, table);
}

void showQuitPrompt(ConsoleState& console) {
  beep(console);
  setColour(console, BRIGHT_WHITE, BLACK);
  moveCursor(console, MESSAGE_ROW, QUESTION_COLUMN);
  writeItem(console, "Quit (Y/N)?");
  setColour(console, WHITE, BLACK);
}

void showAborted(ConsoleState& console) {
  setColour(console, YELLOW, BLACK);
  moveCursor(console, MESSAGE_ROW, QUESTION_COLUMN);
  writeItem(console, "PROCESS ABORTED");
  setColour(console, WHITE, BLACK);
}

void clearQuitPrompt(ConsoleState& console) {
  moveCursor(console, MESSAGE_ROW, QUESTION_COLUMN);
  writeItem(console, "                    ");
}

void showLastRecord(ConsoleState& console) {
  setColour(console, BRIGHT_WHITE, BLACK);
  moveCursor(console, COUNTER_ROW, LAST_RECORD_COLUMN);
  writeItem(console, "LAST RECORD PROCESSED");
  lineEnd(console);
}

void showReportTarget(ConsoleState& console, const RunSettings& settings) {
  moveCursor(console, MESSAGE_ROW, REPORT_COLUMN);
  setColour(console, BRIGHT_WHITE, BLACK);
  writeItem(console, "Logging Results to:  ");
  writeItem(console, settings.reportTarget);
  setColour(console, WHITE, BLACK);
}

void leaveScreen(ConsoleState& console) {
  setColour(console, WHITE, BLACK);
  moveCursor(console, COUNT_ROW, 1);
}

}  // namespace kelvo
