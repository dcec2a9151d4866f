// The progress screen: the layout of a run on the 80 by 25 screen. Title and file on rows 1-2,
// the record counter on row 3, field positions 1-36 on rows 5-22 (two columns), the quit
// question and the report target on row 23, the fewest and most fields on row 24. Every
// operation draws through the text console; the table's drawing remembers what it drew.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/field_length_table.h"
#include "base/run_settings.h"
#include "output/text_console.h"

namespace kelvo {

constexpr int SCREEN_FIELDS = 36;  // positions shown on the progress screen

// The largest length or field count that the table's drawing writes within its field. Records
// whose own values all stay at most this, drawn once after the last of them, leave the screen
// that drawing after each of them leaves: the only text they can shorten is one whose minimum
// overflowed before them, and it falls into its field at once, to the length it ends with.
constexpr int32_t FITTING_SCREEN_VALUE = 9999;

// What the table's drawing last put on the screen, so that the next drawing rewrites only the
// rows whose values changed. A fresh one has drawn nothing.
struct TableOnScreen {
  int rowsDrawn = 0;  // rows of positions 1 to rowsDrawn are on the screen
  // Indexed by position from 1 (entry 0 unused): the values each drawn row shows.
  std::array<int32_t, SCREEN_FIELDS + 1> minLen{};
  std::array<int32_t, SCREEN_FIELDS + 1> maxLen{};
  bool countsDrawn = false;  // the field-count line is on the screen, showing these counts
  int32_t fewestFields = 0;
  int32_t mostFields = 0;
  int countLineEnd = 1;  // the column behind the field-count line as drawn
  // Drawn rows (bit position - 1) and the field-count line (bit SCREEN_FIELDS) whose minimum
  // overflowed its field when drawn: the text gets shorter when that minimum falls.
  uint64_t shortenable = 0;
};

// Clears the screen, writes bannerLine in 15 on 0 and "Processing File:  " with inputPath in
// 7 on 0, each line ended. An inputPath too long for row 2 starts on row 3 (fit rule).
void showRunHeader(ConsoleState& console, const RunSettings& settings);

// Row 3, column 5: "Record:  " and the plain number of recordsRead, line ended (cursor to row
// 4, column 1). Costs a few cell compares when the digits do not change.
void showRecordCounter(ConsoleState& console, int64_t recordsRead);

// Draws the table: the rows of positions 1 to mostFields (at most 36) and the field-count line
// on row 24, leaving the cursor behind the field-count line. Rows and the line already on the
// screen with the same values are not rewritten: their cells already hold the same text, so
// the screen ends as a drawing of every row would leave it. Rows are written without clearing,
// so a text shorter than the one before keeps that one's tail.
void showFieldTable(ConsoleState& console, TableOnScreen& drawn, const FieldLengthTable& table);

// Whether the table must be drawn now, after its latest fold, for the screen to stay the one
// that drawing it after every fold gives. Drawing now and then leaves that same screen as long
// as no text gets shorter, since each text covers all that the texts before it covered. Only a
// falling minimum that overflows its field shortens a text (maxima and mostFields only grow;
// lengths and counts are never negative), and such a minimum stands only on a row drawn while
// it overflowed (`shortenable`) or on a row or field-count line that a rise of mostFields
// brought and that is not drawn yet. Drawn at once in both cases, every row shows the text from
// before a fall when the fall comes.
inline bool tableDrawDue(const TableOnScreen& drawn, const FieldLengthTable& table) {
  return drawn.shortenable != 0 || table.mostFields != drawn.mostFields;
}

// Bell, then "Quit (Y/N)?" in 15 on 0 at row 23, column 50; the colour goes back to 7 on 0.
void showQuitPrompt(ConsoleState& console);

// "PROCESS ABORTED" in 14 on 0 at row 23, column 50, over the question; then 7 on 0.
void showAborted(ConsoleState& console);

// Blanks row 23, columns 50 to 69, in the colour in force (7 on 0).
void clearQuitPrompt(ConsoleState& console);

// "LAST RECORD PROCESSED" in 15 on 0 at row 3, column 50, line ended; the colour stays 15 on 0.
void showLastRecord(ConsoleState& console);

// "Logging Results to:  " and reportTarget in 15 on 0 from row 23, column 40 (a target longer
// than 20 characters starts at row 24, column 1, by the fit rule); then 7 on 0.
void showReportTarget(ConsoleState& console, const RunSettings& settings);

// Colour 7 on 0, cursor to row 24, column 1; the screen stays as it is.
void leaveScreen(ConsoleState& console);

}  // namespace kelvo
