#include "output/progress_screen.h"

#include <algorithm>
#include <bit>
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

// Digit positions of each of FIELD_COUNT_TEMPLATE's two fields.
constexpr int COUNT_FIELD_WIDTH = 4;
// The exponent form of a value overflowing a 4-position field: "%", a sign position, three
// digits, "E", the exponent's sign and two digits.
constexpr int COUNT_FIELD_EXPONENT_LENGTH = 9;

// Characters a value takes in one of FIELD_COUNT_TEMPLATE's fields: the field when the value
// fits, else "%" and the whole number, at most the exponent form.
int countFieldLength(int64_t value) {
  int characters = value < 0 ? 2 : 1;
  for (int64_t rest = value / 10; rest != 0; rest /= 10) ++characters;
  if (characters <= COUNT_FIELD_WIDTH) return COUNT_FIELD_WIDTH;
  return std::min(characters + 1, COUNT_FIELD_EXPONENT_LENGTH);
}

void placeTableRow(ConsoleState& console, int position) {
  const int index = position - 1;
  moveCursor(console, TABLE_TOP + index % TABLE_ROWS, index < TABLE_ROWS ? LEFT_HALF : RIGHT_HALF);
}

// Rows of the positions marked in `due`, each ended. A row is at most 40 characters (the
// position always fits its field; a length overflows its 4 positions by at most 5 characters),
// so from column 41 it still ends on its own row, and its line end only moves the cursor down:
// rows 5 to 22 lie above the bottom of the scrolling area. Rows not redrawn therefore keep the
// same cells a redraw would give them, and nothing else moves.
void drawTableRows(ConsoleState& console, const FieldLengthTable& table, uint64_t due) {
  std::string text;
  for (; due != 0; due &= due - 1) {
    const int position = std::countr_zero(due) + 1;
    const int64_t values[] = {position, table.minLen[static_cast<size_t>(position)],
                              table.maxLen[static_cast<size_t>(position)]};
    text.clear();
    applyTemplate(text, SCREEN_ROW_TEMPLATE, values);
    placeTableRow(console, position);
    writeText(console, text);
    lineEnd(console);
  }
}

// The field-count line on row 24, not ended. Unchanged, it is not redrawn, but the cursor still
// goes where writing it would leave it.
void drawFieldCounts(ConsoleState& console, const FieldLengthTable& table, bool changed) {
  if (changed) {
    moveCursor(console, COUNT_ROW, 1);
    writeText(console, applyTemplate(FIELD_COUNT_TEMPLATE, {table.fewestFields, table.mostFields}));
    return;
  }
  const int length = static_cast<int>(FIELD_COUNT_TEMPLATE.size()) - 2 * COUNT_FIELD_WIDTH +
                     countFieldLength(table.fewestFields) + countFieldLength(table.mostFields);
  moveCursor(console, COUNT_ROW, 1 + length);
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

void showFieldTable(ConsoleState& console, FieldLengthTable& table) {
  const int shown = std::clamp(table.mostFields, 0, SCREEN_FIELDS);
  const uint64_t shownMask = (uint64_t{1} << shown) - 1;
  drawTableRows(console, table, table.screenChanged & shownMask);
  drawFieldCounts(console, table, (table.screenChanged & FIELD_COUNTS_CHANGED) != 0);
  table.screenChanged &= ~(shownMask | FIELD_COUNTS_CHANGED);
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
