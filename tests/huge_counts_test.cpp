// Record counts past 2,147,483,647 (where a 32-bit count would wrap) on the progress screen's
// counter and in the report's count line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "output/progress_screen.h"
#include "output/report_lines.h"
#include "screen_text.h"
#include "string_report_sink.h"

namespace kelvo {
namespace {

using screen_text::freshConsole;
using screen_text::rowText;

// The report line keeps 7 significant digits and a power of ten. 2147483647 rounds to 2147484E+03,
// while 9999999999 rounds up to 10000000, which needs one more power of ten and shows as
// 1000000E+04.
struct CountCase {
  int64_t recordsRead;
  std::string counterRow;  // row 3 of the progress screen
  std::string reportLine;  // line 4 of the report
};

class HugeCounts : public testing::TestWithParam<CountCase> {};

// The whole count goes on row 3, and the cursor must be left at the start of row 4.
TEST_P(HugeCounts, CounterShowsTheWholeCount) {
  ConsoleState console = freshConsole();
  showRecordCounter(console, GetParam().recordsRead);
  EXPECT_EQ(rowText(console, 3), GetParam().counterRow);
  EXPECT_EQ(console.cursorRow, 4);
  EXPECT_EQ(console.cursorColumn, 1);
}

TEST_P(HugeCounts, ReportCountLineKeepsItsValue) {
  StringReportSink sink;
  const std::string& bytes = sink.bytes;
  FieldLengthTable table;
  // Both length vectors get MAX_FIELDS + 1 entries before writeReportLines reads them.
  table.maxLen.assign(MAX_FIELDS + 1, 0);
  table.minLen.assign(MAX_FIELDS + 1, MIN_LEN_START);
  writeReportLines(sink, RunSettings{"IN.TXT", ",", "OUT.TXT"}, GetParam().recordsRead, table,
                   ClockReading{1994, 3, 7, 9, 15, 2, 0});
  size_t start = 0;
  for (int line = 1; line < 4; ++line) start = bytes.find("\r\n", start) + 2;
  EXPECT_EQ(bytes.substr(start, bytes.find("\r\n", start) - start), GetParam().reportLine);
}

// The counts run from the largest 32-bit signed value, to one past it, 2 to the 32nd, a ten-digit
// count and INT64_MAX.
INSTANTIATE_TEST_SUITE_P(
    PastThirtyTwoBits, HugeCounts,
    testing::Values(
        CountCase{2147483647, "    Record:   2147483647", "Records Read: % 2147484E+03"},
        CountCase{2147483648, "    Record:   2147483648", "Records Read: % 2147484E+03"},
        CountCase{4294967296, "    Record:   4294967296", "Records Read: % 4294967E+03"},
        CountCase{9999999999, "    Record:   9999999999", "Records Read: % 1000000E+04"},
        CountCase{INT64_MAX, "    Record:   9223372036854775807", "Records Read: % 9223372E+12"}));

}  // namespace
}  // namespace kelvo
