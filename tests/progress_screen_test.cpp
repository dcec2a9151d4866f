/*
 * Tests the progress screen drawn into a ConsoleState: the run header, the record counter, the
 * field-length table, the quit prompt and the closing lines, compared as row texts and attribute
 * runs through the screen_text helpers. foldRecord and redrawWholeTable are plain reference
 * versions of the table's update and of drawing it whole. The randomized tests check that
 * showFieldTable, which uses a TableOnScreen to redraw only what changed, gives the same screen as
 * drawing everything, and that drawing only when tableDrawDue asks still gives the screen of
 * drawing after every record.
 */
#include "output/progress_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "output/banner.h"
#include "output/number_templates.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::attributeRuns;
using screen_text::attributesAre;
using screen_text::freshConsole;
using screen_text::rowText;
using screen_text::sameConsole;

// A table with its start values, as at the beginning of a run.
FieldLengthTable startTable() {
  FieldLengthTable table;
  // Positions run from 1, so index 0 goes unused; maxLen starts at 0 and minLen at MIN_LEN_START
  // so that a first record sets both.
  table.maxLen.assign(MAX_FIELDS + 1, 0);
  table.minLen.assign(MAX_FIELDS + 1, MIN_LEN_START);
  return table;
}

// Folds one record's field lengths into the table as the table's own update does: new
// extremes per position, minimum 0 for the positions the record lacks, the field counts.
void foldRecord(FieldLengthTable& table, const std::vector<int32_t>& lengths) {
  const int count = static_cast<int>(lengths.size());
  for (int position = 1; position <= count; ++position) {
    const int32_t length = lengths[static_cast<size_t>(position - 1)];
    auto& minLen = table.minLen[static_cast<size_t>(position)];
    auto& maxLen = table.maxLen[static_cast<size_t>(position)];
    minLen = std::min(minLen, length);
    maxLen = std::max(maxLen, length);
  }
  // Positions the record lacks, up to the most fields seen before, get minimum 0: after
  // {1,2,3,4,5} then {7,7}, positions 3 to 5 show minimum 0.
  for (int position = count + 1; position <= table.mostFields; ++position) {
    table.minLen[static_cast<size_t>(position)] = 0;
  }
  // While mostFields is still 0 the record's count is taken as the fewest; a record of no fields
  // leaves it 0, so the next record sets the fewest again.
  table.fewestFields = table.mostFields == 0 ? count : std::min(table.fewestFields, count);
  table.mostFields = std::max(table.mostFields, count);
}

// The table drawn the plain way: every shown row, then the field-count line.
void redrawWholeTable(ConsoleState& console, const FieldLengthTable& table) {
  const int shown = std::min(table.mostFields, SCREEN_FIELDS);
  for (int i = 1; i <= shown; ++i) {
    // Positions 1 to 18 take rows 5 to 22 at column 1, and later ones the same rows at column 41:
    // position 19 goes to row 5 column 41.
    moveCursor(console, 5 + (i - 1) % 18, i <= 18 ? 1 : 41);
    writeText(console, applyTemplate(SCREEN_ROW_TEMPLATE, {i, table.minLen[static_cast<size_t>(i)],
                                                           table.maxLen[static_cast<size_t>(i)]}));
    lineEnd(console);
  }
  // The field-count line is written last, so the cursor ends just behind it.
  moveCursor(console, 24, 1);
  writeText(console, applyTemplate(FIELD_COUNT_TEMPLATE, {table.fewestFields, table.mostFields}));
}

// A run's screen: header, then per record the counter, the fold and the table.
struct ScreenRun {
  ConsoleState console = freshConsole();
  FieldLengthTable table = startTable();
  TableOnScreen drawn;
  RunSettings settings;
  int64_t recordsRead = 0;

  explicit ScreenRun(std::string inputPath, std::string reportTarget = "") {
    settings.inputPath = std::move(inputPath);
    settings.reportTarget = std::move(reportTarget);
    showRunHeader(console, settings);
  }
  void record(const std::vector<int32_t>& lengths) {
    // Counter, fold and table in that order for every record, as the record loop draws them.
    showRecordCounter(console, ++recordsRead);
    foldRecord(table, lengths);
    showFieldTable(console, drawn, table);
  }
};

std::string blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

TEST(ProgressScreen, BannerLineHas76Characters) { EXPECT_EQ(bannerLine.size(), 76u); }

TEST(ProgressScreen, WorkedExampleScreen) {
  ScreenRun run("SAMPLE.TXT");
  run.record({4, 2, 3});
  run.record({1, 0});
  run.record({2, 1, 3});
  showLastRecord(run.console);
  leaveScreen(run.console);

  std::vector<std::string> expected(25);
  expected[0] = std::string(bannerLine.substr(0, bannerLine.find_last_not_of(' ') + 1));
  expected[1] = "Processing File:  SAMPLE.TXT";
  // "    Record:   3" is 15 characters, and 34 blanks put LAST RECORD PROCESSED at column 50; the
  // runs below are 49 + 21 + 10 = 80 cells.
  expected[2] = "    Record:   3" + blanks(34) + "LAST RECORD PROCESSED";
  expected[4] = "  1:  Size Min:    1 Max:    4";
  expected[5] = "  2:  Size Min:    0 Max:    2";
  expected[6] = "  3:  Size Min:    0 Max:    3";
  expected[23] = "Min Fields:    2 Max Fields:    3";
  EXPECT_EQ(screen_text::screenRows(run.console), expected);

  // Each run is an attribute in hex, then x and its cell count: the banner's 76 cells bright, the
  // 4 after it default.
  EXPECT_EQ(attributeRuns(run.console, 1), "0Fx76 07x4");
  EXPECT_EQ(attributeRuns(run.console, 3), "07x49 0Fx21 07x10");
  for (int row = 2; row <= 25; ++row) {
    if (row != 3) {
      EXPECT_TRUE(attributesAre(run.console, row, 1, 80, 0x07)) << row;
    }
  }
  // leaveScreen leaves the cursor at row 24 column 1 in the default colours, with no scroll
  // pending.
  EXPECT_EQ(run.console.cursorRow, 24);
  EXPECT_EQ(run.console.cursorColumn, 1);
  EXPECT_EQ(run.console.textAttribute, 0x07);
  EXPECT_EQ(run.console.pendingScrolls, 0);
}

TEST(ProgressScreen, EmptyFileShowsOnlyHeaderAndLastRecord) {
  ScreenRun run("EMPTY.TXT");
  showLastRecord(run.console);
  leaveScreen(run.console);
  std::vector<std::string> expected(25);
  expected[0] = rowText(run.console, 1);
  expected[1] = "Processing File:  EMPTY.TXT";
  expected[2] = blanks(49) + "LAST RECORD PROCESSED";
  EXPECT_EQ(screen_text::screenRows(run.console), expected);
}

TEST(ProgressScreen, RecordCounterDigitsBeginInColumn15) {
  ConsoleState console = freshConsole();
  showRecordCounter(console, 1234567);
  // "    Record:   " is 14 characters, so the digits start in column 15; the cursor goes to the
  // start of row 4.
  EXPECT_EQ(rowText(console, 3), "    Record:   1234567");
  EXPECT_EQ(console.cursorRow, 4);
  EXPECT_EQ(console.cursorColumn, 1);

  // The changed flag of row 3 is cleared so the next call shows whether it marks the row again.
  console.rowChanged[2] = 0;
  showRecordCounter(console, 1234567);
  EXPECT_EQ(console.rowChanged[2], 0);  // the same number again changes no cell
}

TEST(ProgressScreen, FortyFieldsFillBothHalvesAndHideTheRest) {
  ScreenRun run("WIDE.TXT");
  std::vector<int32_t> lengths(40);
  for (int i = 0; i < 40; ++i) lengths[static_cast<size_t>(i)] = i;
  run.record(lengths);

  // Positions 1 to 18 fill the left half, 19 to 36 the right, and 37 to 40 are not shown; row 23
  // stays empty.
  EXPECT_EQ(rowText(run.console, 5),
            "  1:  Size Min:    0 Max:    0" + blanks(10) + " 19:  Size Min:   18 Max:   18");
  EXPECT_EQ(rowText(run.console, 22),
            " 18:  Size Min:   17 Max:   17" + blanks(10) + " 36:  Size Min:   35 Max:   35");
  EXPECT_EQ(rowText(run.console, 23), "");
  EXPECT_EQ(rowText(run.console, 24), "Min Fields:   40 Max Fields:   40");
  EXPECT_EQ(run.console.cursorRow, 24);
  // The field-count line is 33 characters, so the cursor stands in column 34.
  EXPECT_EQ(run.console.cursorColumn, 34);
}

TEST(ProgressScreen, ShorterLaterRecordKeepsTheRowsWithMinimumZero) {
  ScreenRun run("DATA.TXT");
  run.record({1, 2, 3, 4, 5});
  run.record({7, 7});
  EXPECT_EQ(rowText(run.console, 5), "  1:  Size Min:    1 Max:    7");
  EXPECT_EQ(rowText(run.console, 6), "  2:  Size Min:    2 Max:    7");
  EXPECT_EQ(rowText(run.console, 7), "  3:  Size Min:    0 Max:    3");
  EXPECT_EQ(rowText(run.console, 9), "  5:  Size Min:    0 Max:    5");
  EXPECT_EQ(rowText(run.console, 10), "");
  EXPECT_EQ(rowText(run.console, 24), "Min Fields:    2 Max Fields:    5");
}

TEST(ProgressScreen, OverflowingValuesWidenTheRowInPlace) {
  ScreenRun run("LONG.TXT");
  std::vector<int32_t> lengths(19, 1);
  lengths[18] = 32766;
  run.record(lengths);
  lengths[18] = 10000;
  run.record(lengths);
  // A value wider than its four digits is written with a '%' before it and makes the row longer:
  // "%10000".
  EXPECT_EQ(rowText(run.console, 5),
            "  1:  Size Min:    1 Max:    1" + blanks(10) + " 19:  Size Min: %10000 Max: %32766");
  EXPECT_EQ(rowText(run.console, 6), "  2:  Size Min:    1 Max:    1");
}

// Rows are written without clearing: a text shorter than the one before keeps its tail.
TEST(ProgressScreen, ATextThatGetsShorterKeepsTheTailOfTheOneBefore) {
  ScreenRun run("LONG.TXT");
  run.record({10000});
  run.record({10001});
  run.record({2, 3});
  // The earlier row "  1:  Size Min: %10000 Max: %10001" had 34 characters; the new one has 32, so
  // its last two, "01", stay behind the new "%10001".
  EXPECT_EQ(rowText(run.console, 5), "  1:  Size Min:    2 Max: %1000101");

  ScreenRun wide("WIDE.TXT");
  // Enlarged so that 10002 positions fit; only the field-count line overflows here.
  wide.table.maxLen.resize(10003, 0);
  wide.table.minLen.resize(10003, MIN_LEN_START);
  wide.record(std::vector<int32_t>(10001, 0));
  wide.record(std::vector<int32_t>(10002, 0));
  wide.record({1});
  // "Min Fields:    1 Max Fields: %10002" is 35 characters, and the "02" after it is left over
  // from the 37-character line before.
  EXPECT_EQ(rowText(wide.console, 24), "Min Fields:    1 Max Fields: %1000202");
  EXPECT_EQ(wide.console.cursorColumn, 36);  // behind the text just written, not the tail
}

TEST(ProgressScreen, QuitPromptAnsweredNoIsCleared) {
  ScreenRun run("DATA.TXT");
  run.record({1});
  showQuitPrompt(run.console);
  EXPECT_EQ(run.console.pendingBells, 1);
  EXPECT_EQ(rowText(run.console, 23), blanks(49) + "Quit (Y/N)?");
  // The prompt starts in column 50 and its 11 characters are bright, the rest of the row default.
  EXPECT_EQ(attributeRuns(run.console, 23), "07x49 0Fx11 07x20");
  EXPECT_EQ(run.console.textAttribute, 0x07);

  clearQuitPrompt(run.console);
  EXPECT_EQ(rowText(run.console, 23), "");
  EXPECT_TRUE(attributesAre(run.console, 23, 1, 80, 0x07));
  run.record({2});
  EXPECT_EQ(rowText(run.console, 3), "    Record:   2");
}

TEST(ProgressScreen, QuitPromptAnsweredYesShowsAborted) {
  ScreenRun run("DATA.TXT");
  run.record({1});
  showQuitPrompt(run.console);
  showAborted(run.console);
  showLastRecord(run.console);
  EXPECT_EQ(rowText(run.console, 23), blanks(49) + "PROCESS ABORTED");
  EXPECT_EQ(attributeRuns(run.console, 23), "07x49 0Ex15 07x16");
  EXPECT_EQ(rowText(run.console, 3), "    Record:   1" + blanks(34) + "LAST RECORD PROCESSED");
}

TEST(ProgressScreen, ReportTargetAfterAbortLeavesTheLastLetterVisible) {
  ScreenRun run("DATA.TXT", "PRN");
  run.record({1});
  showQuitPrompt(run.console);
  showAborted(run.console);
  showLastRecord(run.console);
  showReportTarget(run.console, run.settings);
  // "Logging Results to:  PRN" covers columns 40 to 63, so the D of PROCESS ABORTED in column 64
  // stays in its own colour.
  EXPECT_EQ(rowText(run.console, 23), blanks(39) + "Logging Results to:  PRND");
  EXPECT_EQ(attributeRuns(run.console, 23), "07x39 0Fx24 0Ex1 07x16");
  EXPECT_EQ(run.console.textAttribute, 0x07);
}

TEST(ProgressScreen, LongReportTargetStartsOnRow24) {
  const std::string target = "C:\\REPORTS\\FIELDS.LOG";  // 21 characters: one too many
  ScreenRun run("DATA.TXT", target);
  run.record({1, 2, 3});
  showLastRecord(run.console);
  showReportTarget(run.console, run.settings);
  EXPECT_EQ(rowText(run.console, 23), blanks(39) + "Logging Results to:");
  // The 21-character target overwrites the first 21 characters of the field-count line "Min
  // Fields:    3 Max Fields:    3", leaving "Fields:    3"; the cursor ends in column 22.
  EXPECT_EQ(rowText(run.console, 24), target + "Fields:    3");
  EXPECT_TRUE(attributesAre(run.console, 24, 1, 21, 0x0F));
  EXPECT_TRUE(attributesAre(run.console, 24, 22, 80, 0x07));
  EXPECT_EQ(run.console.cursorRow, 24);
  EXPECT_EQ(run.console.cursorColumn, 22);
}

TEST(ProgressScreen, LongInputPathStartsOnRow3UnderTheCounter) {
  // Builds a 70-character path, too long to follow "Processing File:" on row 2.
  std::string path = "C:\\";
  while (path.size() < 70) path += static_cast<char>('A' + path.size() % 26);
  ScreenRun run(path);
  EXPECT_EQ(rowText(run.console, 2), "Processing File:");
  EXPECT_EQ(rowText(run.console, 3), path);
  run.record({1});
  // The counter writes columns 5 to 16, a trailing blank included, over the path and leaves
  // columns 1 to 4 as they were.
  EXPECT_EQ(rowText(run.console, 3), path.substr(0, 4) + "Record:   1 " + path.substr(16));
}

TEST(ProgressScreen, DrawsOnlyShownPositions) {
  ConsoleState console = freshConsole();
  FieldLengthTable table = startTable();
  foldRecord(table, {3, 3, 3});
  TableOnScreen drawn;
  showFieldTable(console, drawn, table);
  EXPECT_EQ(rowText(console, 7), "  3:  Size Min:    3 Max:    3");
  EXPECT_EQ(rowText(console, 8), "");
}

TEST(ProgressScreen, CursorEndsBehindTheFieldCountLineEvenWhenItIsNotRedrawn) {
  // Field counts of every width the line can take, overflowing and negative ones included, for
  // both values.
  const int32_t counts[] = {1,         12,        9999, 10000, 32000, 99999999,
                            100000000, INT32_MAX, -1,   -999,  -1000, INT32_MIN};
  for (const int32_t fewest : counts) {
    for (const int32_t most : counts) {
      FieldLengthTable table = startTable();
      table.fewestFields = fewest;
      table.mostFields = most;
      TableOnScreen onScreen;
      ConsoleState drawn = freshConsole();
      showFieldTable(drawn, onScreen, table);
      ConsoleState whole = freshConsole();
      redrawWholeTable(whole, table);
      ASSERT_TRUE(sameConsole(drawn, whole)) << fewest << " " << most;

      showRecordCounter(drawn, 1);
      showRecordCounter(whole, 1);
      // The counter moved the cursor to row 4; with nothing changed, the table must still leave
      // the cursor where the whole redraw does.
      showFieldTable(drawn, onScreen, table);  // nothing changed: nothing redrawn
      redrawWholeTable(whole, table);
      EXPECT_EQ(drawn.cursorRow, whole.cursorRow) << fewest << " " << most;
      EXPECT_EQ(drawn.cursorColumn, whole.cursorColumn) << fewest << " " << most;
      EXPECT_TRUE(sameConsole(drawn, whole)) << fewest << " " << most;
    }
  }
}

// A length now and then far beyond any line, so that rows overflow in every way they can.
int32_t randomLength(std::mt19937& random) {
  // Values at and past the four-digit width and at the ends of int32_t.
  static constexpr int32_t WIDE[] = {9999, 10000, 32766, 99999999, 100000000, INT32_MAX};
  const int kind = std::uniform_int_distribution<int>(0, 99)(random);
  // About 3 lengths in 100 are wide ones; the rest lie from 0 to 40.
  if (kind < 3) return WIDE[std::uniform_int_distribution<size_t>(0, std::size(WIDE) - 1)(random)];
  return std::uniform_int_distribution<int32_t>(0, 40)(random);
}

TEST(ProgressScreen, RedrawingChangedRowsGivesTheSameScreenAsRedrawingAll) {
  std::mt19937 random(20240516);
  for (int runNumber = 0; runNumber < 20; ++runNumber) {
    ScreenRun run("RANDOM.TXT");
    ConsoleState whole = freshConsole();
    showRunHeader(whole, run.settings);
    const int usual = std::uniform_int_distribution<int>(1, 40)(random);
    for (int record = 0; record < 200; ++record) {
      // About one record in 20 has an unusual field count from 1 to 45, so rows appear and drop
      // out of the table.
      const bool odd = std::uniform_int_distribution<int>(0, 19)(random) == 0;
      const int count = odd ? std::uniform_int_distribution<int>(1, 45)(random) : usual;
      std::vector<int32_t> lengths(static_cast<size_t>(count));
      for (int32_t& length : lengths) length = randomLength(random);

      run.record(lengths);
      showRecordCounter(whole, run.recordsRead);
      redrawWholeTable(whole, run.table);
      ASSERT_TRUE(sameConsole(run.console, whole)) << "run " << runNumber << " record " << record;
      if (odd) {  // a key now and then: the question, answered no
        // Both consoles go through the same prompt and clearing so that they stay comparable.
        for (ConsoleState* console : {&run.console, &whole}) {
          showQuitPrompt(*console);
          clearQuitPrompt(*console);
        }
      }
    }
  }
}

// The table drawn only now and then (when tableDrawDue asks, and at random besides, as the
// record loop's drawing budget falls) shows at every drawing the screen that drawing after every
// record gives, rows that overflow and shrink again included.
TEST(ProgressScreen, DrawingWhenDueGivesTheScreenOfDrawingAfterEveryRecord) {
  std::mt19937 random(20240611);
  for (int runNumber = 0; runNumber < 40; ++runNumber) {
    ScreenRun everyRecord("RANDOM.TXT");
    ConsoleState now = freshConsole();
    showRunHeader(now, everyRecord.settings);
    TableOnScreen drawn;
    const int usual = std::uniform_int_distribution<int>(1, 40)(random);
    for (int record = 0; record < 300; ++record) {
      const int count = std::uniform_int_distribution<int>(0, 9)(random) == 0
                            ? std::uniform_int_distribution<int>(1, 45)(random)
                            : usual;
      std::vector<int32_t> lengths(static_cast<size_t>(count));
      for (int32_t& length : lengths) {
        // Long stretches of overflowing lengths, so that minima overflow and then fall.
        length = runNumber % 2 == 0 && record < 30 ? 10000 + record : randomLength(random);
      }
      everyRecord.record(lengths);
      // Draws when tableDrawDue asks, and besides about once in 30 records at random.
      if (tableDrawDue(drawn, everyRecord.table) ||
          std::uniform_int_distribution<int>(0, 29)(random) == 0) {
        showRecordCounter(now, everyRecord.recordsRead);
        showFieldTable(now, drawn, everyRecord.table);
        // Only row texts and the cursor column are compared, since now draws less often than
        // everyRecord.
        ASSERT_EQ(screen_text::screenRows(now), screen_text::screenRows(everyRecord.console))
            << "run " << runNumber << " record " << record;
        ASSERT_EQ(now.cursorColumn, everyRecord.console.cursorColumn);
      }
    }
  }
}

}  // namespace
}  // namespace kelvo
