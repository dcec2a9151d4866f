/*
 * Tests writeReportLines, which turns a run's settings, record count, field length table and one
 * clock reading into report lines on a ReportSink. It also tests the dateText and timeText
 * helpers. tableOf builds a table as the run leaves it, and reportBytes collects the bytes through
 * a StringReportSink. reportLines splits those bytes at CR LF. RecordingSink logs each call so a
 * test can check which texts the report marks as coming from a template.
 */
#include "output/report_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "string_report_sink.h"
#include "worked_example.h"

namespace kelvo {
namespace {

// 7 March 1994, 09:15:02.00.
constexpr ClockReading SAMPLE_READING{1994, 3, 7, 9, 15, 2, 0};

// One field position's shortest and longest length, as given to tableOf.
struct Position {
  int32_t minLen;
  int32_t maxLen;
};

// A table as the run leaves it: positions 1.. as given, the rest at their start values.
FieldLengthTable tableOf(int32_t fewestFields, const std::vector<Position>& positions) {
  FieldLengthTable table;
  // Index 0 is unused because positions count from 1, and the table never has fewer than
  // MAX_FIELDS positions, even for an empty run.
  const size_t size = std::max<size_t>(MAX_FIELDS, positions.size()) + 1;
  // Positions past the given ones keep the start values, a min of MIN_LEN_START and a max of 0.
  table.minLen.assign(size, MIN_LEN_START);
  table.maxLen.assign(size, 0);
  for (size_t i = 0; i < positions.size(); ++i) {
    table.minLen[i + 1] = positions[i].minLen;
    table.maxLen[i + 1] = positions[i].maxLen;
  }
  table.fewestFields = fewestFields;
  // mostFields is the count of positions given, so the report prints a row for each of positions 1
  // to that count.
  table.mostFields = static_cast<int32_t>(positions.size());
  return table;
}

RunSettings settingsFor(std::string inputPath, std::string reportTarget) {
  return RunSettings{std::move(inputPath), ",", std::move(reportTarget)};
}

std::string reportBytes(const RunSettings& settings, int64_t recordsRead,
                        const FieldLengthTable& table,
                        const ClockReading& reading = SAMPLE_READING) {
  StringReportSink sink;
  writeReportLines(sink, settings, recordsRead, table, reading);
  return sink.bytes;
}

// The report's lines, split at CR LF.
std::vector<std::string> reportLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each pass takes the text up to the next CR LF, then starts again just past those two bytes.
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  // Bytes left after the last CR LF would mean the report did not end with a line end.
  EXPECT_EQ(start, bytes.size()) << "the report ends with a line end";
  return lines;
}

// Three positions with min and max of 1 and 3, 0 and 1, 0 and 3, and fewest fields 1. With three
// records read, this gives the 243-byte worked example.
const FieldLengthTable SAMPLE_TABLE = tableOf(1, {{1, 3}, {0, 1}, {0, 3}});

const std::string& SAMPLE_REPORT = WORKED_EXAMPLE_REPORT;

TEST(ReportLines, WorkedExampleToAFile) {
  const std::string bytes = reportBytes(settingsFor("SAMPLE.TXT", "REPORT.TXT"), 3, SAMPLE_TABLE);
  EXPECT_EQ(bytes.size(), 243u);
  EXPECT_EQ(bytes, SAMPLE_REPORT);
}

struct TargetCase {
  std::string_view target;
  bool formFeed;
};

class PrinterTargets : public testing::TestWithParam<TargetCase> {};

TEST_P(PrinterTargets, TargetsBeginningWithLptGetAFormFeedLine) {
  const std::string bytes =
      reportBytes(settingsFor("SAMPLE.TXT", std::string(GetParam().target)), 3, SAMPLE_TABLE);
  // The form feed line adds three bytes, a form feed and CR LF, which makes the 246 bytes of the
  // next test.
  EXPECT_EQ(bytes, GetParam().formFeed ? SAMPLE_REPORT + "\x0c\r\n" : SAMPLE_REPORT);
}

// A target gets the form feed only when its first three characters are LPT in any case: "Lpt"
// alone counts, but "LP", a leading "X" and an LPT later in a path do not.
INSTANTIATE_TEST_SUITE_P(Targets, PrinterTargets,
                         testing::Values(TargetCase{"LPT1:", true}, TargetCase{"lpt2.txt", true},
                                         TargetCase{"Lpt", true}, TargetCase{"PRN", false},
                                         TargetCase{"LP", false}, TargetCase{"XLPT1:", false},
                                         TargetCase{"C:\\LPT1.TXT", false}));

TEST(ReportLines, PrinterReportIs246Bytes) {
  EXPECT_EQ(reportBytes(settingsFor("SAMPLE.TXT", "LPT1:"), 3, SAMPLE_TABLE).size(), 246u);
}

TEST(ReportLines, EmptyInputFileGivesTwoEmptyLinesBeforeTheFieldCounts) {
  // With no positions, mostFields is 0 and fewestFields stays at 32000. The expected text shows
  // that value overflowing its field, and shows no position rows between the two empty lines.
  const std::string bytes = reportBytes(settingsFor("EMPTY.TXT", "OUT.TXT"), 0, tableOf(32000, {}));
  EXPECT_EQ(bytes,
            "Log of:  EMPTY.TXT\r\n"
            "03-07-1994  09:15:02\r\n"
            "\r\n"
            "Records Read:        0\r\n"
            "\r\n"
            "\r\n"
            "Min Fields: %32000 Max Fields:    0\r\n"
            "End of Report\r\n");
}

TEST(ReportLines, EveryPositionUpToMostFieldsGetsARow) {
  std::vector<Position> positions(1000, Position{0, 5});
  positions[3] = {1234, 32767};
  const auto lines =
      reportLines(reportBytes(settingsFor("WIDE.TXT", "OUT.TXT"), 2, tableOf(1, positions)));
  // There are five header lines, 1000 position rows, then an empty line, the field counts and the
  // end line.
  ASSERT_EQ(lines.size(), 5u + 1000u + 3u);
  EXPECT_EQ(lines[5], "   1:  Size Min:      0    Max:      5");
  // Lengths take thousands separators within a six-wide field, as 1,234 and 32,767 show.
  EXPECT_EQ(lines[8], "   4:  Size Min:  1,234    Max: 32,767");
  EXPECT_EQ(lines[5 + 36], "  37:  Size Min:      0    Max:      5");
  EXPECT_EQ(lines[1004], "1000:  Size Min:      0    Max:      5");
  EXPECT_EQ(lines[1005], "");
  EXPECT_EQ(lines[1006], "Min Fields:    1 Max Fields: 1000");
  EXPECT_EQ(lines[1007], "End of Report");
}

TEST(ReportLines, RecordCountsOverflowTheirFieldWhole) {
  const auto million = reportLines(reportBytes(settingsFor("A", "B"), 1000000, SAMPLE_TABLE));
  EXPECT_EQ(million[3], "Records Read: %1,000,000");
  const auto beyond32Bits =
      reportLines(reportBytes(settingsFor("A", "B"), 5000000000, SAMPLE_TABLE));
  // Past 32 bits, the expected text changes from separators to an exponent form.
  EXPECT_EQ(beyond32Bits[3], "Records Read: % 5000000E+03");
}

struct TimeCase {
  int hour, minute, second, hundredths;
  std::string_view text;
};

class TimeRounding : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeRounding, RoundsToTheNearestSecond) {
  const TimeCase& c = GetParam();
  EXPECT_EQ(timeText(ClockReading{1994, 3, 7, c.hour, c.minute, c.second, c.hundredths}), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Times, TimeRounding,
    testing::Values(TimeCase{9, 15, 2, 0, "09:15:02"}, TimeCase{9, 15, 2, 49, "09:15:02"},
                    TimeCase{9, 15, 2, 50, "09:15:03"}, TimeCase{0, 0, 0, 0, "00:00:00"},
                    TimeCase{0, 0, 59, 50, "00:01:00"}, TimeCase{12, 34, 59, 99, "12:35:00"},
                    TimeCase{10, 59, 59, 50, "11:00:00"}, TimeCase{23, 59, 59, 49, "23:59:59"},
                    TimeCase{23, 59, 59, 50, "24:00:00"}));

TEST(DateText, MonthDayYearWithLeadingZeros) {
  EXPECT_EQ(dateText(ClockReading{1994, 3, 7, 0, 0, 0, 0}), "03-07-1994");
  EXPECT_EQ(dateText(ClockReading{2000, 1, 1, 0, 0, 0, 0}), "01-01-2000");
  EXPECT_EQ(dateText(ClockReading{2024, 12, 31, 0, 0, 0, 0}), "12-31-2024");
}

TEST(ReportLines, DateAndTimeComeFromOneReadingAtMidnight) {
  const ClockReading lastHalfSecond{1994, 3, 7, 23, 59, 59, 50};
  const auto lines =
      reportLines(reportBytes(settingsFor("A", "B"), 3, SAMPLE_TABLE, lastHalfSecond));
  // Date and time come from the same reading, so the date stays 03-07-1994 beside 24:00:00.
  EXPECT_EQ(lines[1], "03-07-1994  24:00:00");
}

// Records what the report hands its target; a line end is recorded as "<LE>".
class RecordingSink : public ReportSink {
 public:
  // Each call in order: the text with its fromTemplate flag, or "<LE>" for a line end.
  std::vector<std::pair<std::string, bool>> events;
  void item(std::string_view text, bool fromTemplate) override {
    events.emplace_back(std::string(text), fromTemplate);
  }
  void lineEnd() override { events.emplace_back("<LE>", false); }
};

TEST(ReportLines, OnlyTemplateStatementsAreMarkedAsFromATemplate) {
  RecordingSink sink;
  const FieldLengthTable table = tableOf(1, {{1, 3}});
  writeReportLines(sink, settingsFor("SAMPLE.TXT", "LPT1:"), 1, table, SAMPLE_READING);
  // Only the three formatted lines, records read, each position row and the field counts, are
  // flagged as template texts. The header parts, the empty items before line ends, the end line
  // and the form feed are plain items.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"Log of:  ", false}, {"SAMPLE.TXT", false},
      {"<LE>", false},      {"03-07-1994", false},
      {"  ", false},        {"09:15:02", false},
      {"<LE>", false},      {"", false},
      {"<LE>", false},      {"Records Read:        1", true},
      {"<LE>", false},      {"", false},
      {"<LE>", false},      {"   1:  Size Min:      1    Max:      3", true},
      {"<LE>", false},      {"", false},
      {"<LE>", false},      {"Min Fields:    1 Max Fields:    1", true},
      {"<LE>", false},      {"End of Report", false},
      {"<LE>", false},      {"\x0c", false},
      {"<LE>", false}};
  EXPECT_EQ(sink.events, expected);
}

}  // namespace
}  // namespace kelvo
