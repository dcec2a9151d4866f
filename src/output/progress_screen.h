// The progress screen: the layout of a run on the 80 by 25 screen. Title and file on rows 1-2,
// the record counter on row 3, field positions 1-36 on rows 5-22 (two columns), the quit
// question and the report target on row 23, the fewest and most fields on row 24. Every
// operation draws through the text console; none has state of its own.
#pragma once

#include <cstdint>

#include "analysis/field_length_table.h"
#include "output/text_console.h"
#include "base/run_settings.h"

namespace kelvo {

// Clears the screen, writes bannerLine in 15 on 0 and "Processing File:  " with inputPath in
// 7 on 0, each line ended. An inputPath too long for row 2 starts on row 3 (fit rule).
void showRunHeader(ConsoleState& console, const RunSettings& settings);

// Row 3, column 5: "Record:  " and the plain number of recordsRead, line ended (cursor to row
// 4, column 1). Costs a few cell compares when the digits do not change.
void showRecordCounter(ConsoleState& console, int64_t recordsRead);

// Redraws the table rows of the positions marked in table.screenChanged (up to mostFields, at
// most 36) and, when the field counts are marked, the field-count line on row 24; clears the
// marks it draws. The screen and cursor end exactly as a redraw of every shown row would leave
// them: row 24 behind the field-count line. This relies on addRecord marking every shown
// position whose minLen or maxLen changed (a newly shown position always changes one of them).
void showFieldTable(ConsoleState& console, FieldLengthTable& table);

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
