/*
 * Checks applyTemplate, which appends numbers to a string through a template of '#' fields, and
 * plainNumber. Each '#' is one position; a ',' after a '#' belongs to the field, adds thousands
 * separators and counts as one more position. Other characters are copied as they stand. A number
 * too wide for its field is written after a '%': whole when it overflows by one to four positions,
 * in an exponent form beyond that. The last tests check that bad templates fail with code 5, and
 * check plainNumber.
 */
#include "output/number_templates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/failure.h"

namespace kelvo {
namespace {

// The magnitude of INT64_MIN is one more than that of INT64_MAX, so the texts ending in ...808 and
// ...807 cover both ends of the range.
constexpr int64_t INT64_MAX_VALUE = std::numeric_limits<int64_t>::max();
constexpr int64_t INT64_MIN_VALUE = std::numeric_limits<int64_t>::min();

// One run: the template, the values for its fields in order, and the whole text expected when they
// are appended to an empty string.
struct TemplateCase {
  std::string_view tmpl;
  std::vector<int64_t> values;
  std::string_view text;
};

// Starts from an empty string because applyTemplate appends to what out already holds.
std::string apply(const TemplateCase& c) {
  std::string out;
  applyTemplate(out, c.tmpl, c.values);
  return out;
}

class ProgramTemplates : public testing::TestWithParam<TemplateCase> {};

TEST_P(ProgramTemplates, FillTheirFields) { EXPECT_EQ(apply(GetParam()), GetParam().text); }

// The Min and Max fields have four positions. A five-digit 32767 or 10000 overflows by one and is
// written whole after '%'.
INSTANTIATE_TEST_SUITE_P(
    ScreenRow, ProgramTemplates,
    testing::Values(
        TemplateCase{SCREEN_ROW_TEMPLATE, {1, 0, 12}, "  1:  Size Min:    0 Max:   12"},
        TemplateCase{SCREEN_ROW_TEMPLATE, {12, 999, 9999}, " 12:  Size Min:  999 Max: 9999"},
        TemplateCase{SCREEN_ROW_TEMPLATE, {36, 1234, 32767}, " 36:  Size Min: 1234 Max: %32767"},
        TemplateCase{
            SCREEN_ROW_TEMPLATE, {7, 10000, 10000}, "  7:  Size Min: %10000 Max: %10000"}));

INSTANTIATE_TEST_SUITE_P(
    FieldCount, ProgramTemplates,
    testing::Values(
        TemplateCase{FIELD_COUNT_TEMPLATE, {1, 12}, "Min Fields:    1 Max Fields:   12"},
        TemplateCase{FIELD_COUNT_TEMPLATE, {2, 1000}, "Min Fields:    2 Max Fields: 1000"},
        TemplateCase{FIELD_COUNT_TEMPLATE, {32000, 0}, "Min Fields: %32000 Max Fields:    0"}));

// Max is six positions with separators: 12345 becomes "12,345" and fills it, and 1000 also gets
// its comma.
INSTANTIATE_TEST_SUITE_P(
    ReportRow, ProgramTemplates,
    testing::Values(
        TemplateCase{REPORT_ROW_TEMPLATE, {1, 0, 12}, "   1:  Size Min:      0    Max:     12"},
        TemplateCase{REPORT_ROW_TEMPLATE, {2, 999, 1000}, "   2:  Size Min:    999    Max:  1,000"},
        TemplateCase{REPORT_ROW_TEMPLATE, {12, 5, 12345}, "  12:  Size Min:      5    Max: 12,345"},
        TemplateCase{
            REPORT_ROW_TEMPLATE, {1000, 1234, 32767}, "1000:  Size Min:  1,234    Max: 32,767"}));

// 1,000,000 is written whole after '%', while 1,000,000,000 overflows far enough to take the
// exponent form with seven significant digits, 1000000E+03. 2147483647 rounds to 2147484E+03.
INSTANTIATE_TEST_SUITE_P(
    RecordsRead, ProgramTemplates,
    testing::Values(
        TemplateCase{RECORDS_READ_TEMPLATE, {0}, "Records Read:        0"},
        TemplateCase{RECORDS_READ_TEMPLATE, {1234}, "Records Read:    1,234"},
        TemplateCase{RECORDS_READ_TEMPLATE, {999999}, "Records Read:  999,999"},
        TemplateCase{RECORDS_READ_TEMPLATE, {1000000}, "Records Read: %1,000,000"},
        TemplateCase{RECORDS_READ_TEMPLATE, {123456789}, "Records Read: %123,456,789"},
        TemplateCase{RECORDS_READ_TEMPLATE, {1000000000}, "Records Read: % 1000000E+03"},
        TemplateCase{RECORDS_READ_TEMPLATE, {2147483647}, "Records Read: % 2147484E+03"},
        // The count is 64-bit: past 32 bits it keeps counting instead of wrapping.
        TemplateCase{RECORDS_READ_TEMPLATE, {2147483648}, "Records Read: % 2147484E+03"},
        TemplateCase{RECORDS_READ_TEMPLATE, {99999995000}, "Records Read: % 1000000E+05"},
        TemplateCase{RECORDS_READ_TEMPLATE, {INT64_MAX_VALUE}, "Records Read: % 9223372E+12"}));

// Widths named in the cases: "###" 3 positions, "#####," 6 with separators.
INSTANTIATE_TEST_SUITE_P(Signs, ProgramTemplates,
                         testing::Values(TemplateCase{"###", {-12}, "-12"},
                                         TemplateCase{"###", {-123}, "%-123"},
                                         TemplateCase{"#####,", {-1234}, "-1,234"},
                                         TemplateCase{"#####,", {-32768}, "%-32,768"},
                                         TemplateCase{"#####,", {-1}, "    -1"}));

// Overflow by one to four keeps the whole number; by five or more it takes the exponent form.
INSTANTIATE_TEST_SUITE_P(OverflowForms, ProgramTemplates,
                         testing::Values(TemplateCase{"##", {123456}, "%123456"},
                                         TemplateCase{"##", {1234567}, "% 1E+06"},
                                         TemplateCase{"##", {-123456}, "%-1E+05"},
                                         TemplateCase{"###", {-9999999}, "%-10E+06"},
                                         TemplateCase{"###", {99500000}, "% 10E+07"},
                                         TemplateCase{"###", {94999999}, "% 95E+06"},
                                         // A one-position field keeps one significant digit.
                                         TemplateCase{"#", {100000}, "% 1E+05"},
                                         TemplateCase{"#", {-9999}, "%-9999"},
                                         TemplateCase{"#", {-99999}, "%-1E+05"}));

// The extremes of 64-bit values in wide fields, where the exponent reaches 00 and -01.
INSTANTIATE_TEST_SUITE_P(
    Int64Extremes, ProgramTemplates,
    testing::Values(
        TemplateCase{"###################", {INT64_MAX_VALUE}, "9223372036854775807"},
        TemplateCase{"#######################,", {INT64_MAX_VALUE}, "%9,223,372,036,854,775,807"},
        TemplateCase{"#######################,", {INT64_MIN_VALUE}, "%-9,223,372,036,854,775,808"},
        TemplateCase{"###################", {INT64_MIN_VALUE}, "%-9223372036854775808"},
        TemplateCase{"###################,", {INT64_MAX_VALUE}, "% 9223372036854775807E+00"},
        TemplateCase{"####################,", {INT64_MIN_VALUE}, "%-92233720368547758080E-01"},
        TemplateCase{"##", {INT64_MAX_VALUE}, "% 9E+18"},
        TemplateCase{"###############", {INT64_MIN_VALUE}, "%-92233720368548E+05"}));

// Traced "a##,b##" with 1, 2, 3: "a" plus 1 in three positions gives "a  1", then "b 2". The third
// value restarts the template as "a  3", and the text ends at "b" because no value is left for
// that field.
INSTANTIATE_TEST_SUITE_P(
    ValueCounts, ProgramTemplates,
    testing::Values(
        // Extra values reuse the template from its start, literal text included.
        TemplateCase{"<#>", {1, 2}, "<1><2>"}, TemplateCase{"a##,b##", {1, 2, 3}, "a  1b 2a  3b"},
        // Fewer values: the text stops at the first field that gets none.
        TemplateCase{FIELD_COUNT_TEMPLATE, {5}, "Min Fields:    5 Max Fields: "},
        TemplateCase{FIELD_COUNT_TEMPLATE, {}, "Min Fields: "},
        // A "," before a "#" is literal; one after it belongs to the field.
        TemplateCase{",#,###x", {1234}, ",1,234x"}));

// The numbers are appended after "Row ", not written over it.
TEST(ApplyTemplate, AppendsToWhatIsThere) {
  std::string out = "Row ";
  const int64_t values[] = {3, 4, 5};
  applyTemplate(out, SCREEN_ROW_TEMPLATE, values);
  EXPECT_EQ(out, "Row   3:  Size Min:    4 Max:    5");
}

// The two-argument form returns a new string holding what appending to an empty one would give.
TEST(ApplyTemplate, ConvenienceFormGivesTheSameText) {
  EXPECT_EQ(applyTemplate(REPORT_ROW_TEMPLATE, {4, 1234, 32767}),
            "   4:  Size Min:  1,234    Max: 32,767");
}

// Returns the failure code of a rejected template, or 0 when it is accepted. The check in the
// handler requires that a rejected template has written nothing to out.
int failureOf(std::string_view tmpl) {
  std::string out;
  const int64_t value = 1;
  try {
    applyTemplate(out, tmpl, std::span<const int64_t>(&value, 1));
  } catch (const Failure& failure) {
    EXPECT_EQ(out, "") << "nothing is written before the template is rejected";
    return failure.code;
  }
  return 0;
}

TEST(ApplyTemplate, RejectsTemplatesWithoutFieldsOrWithFieldsOver24Positions) {
  EXPECT_EQ(failureOf(""), 5);
  EXPECT_EQ(failureOf("no fields, here"), 5);
  EXPECT_EQ(failureOf(std::string(25, '#')), 5);
  // Twenty-three '#' and two ',' make 25 positions, one past the limit; the same field with one
  // ',' is accepted in the 64-bit cases.
  EXPECT_EQ(failureOf("#######################,,"), 5);
  // A too-wide field is refused even when no value would reach it.
  EXPECT_EQ(failureOf("# " + std::string(25, '#')), 5);
  // Twenty-four positions, the widest field accepted.
  EXPECT_EQ(failureOf(std::string(24, '#')), 0);
}

TEST(PlainNumber, SignPositionDigitsAndOneBlank) {
  // Each number gets a sign position, blank for zero and for positive values, then its digits with
  // no separators, then one blank. 42 appended to "Record:  " gives "Record:   42 ".
  EXPECT_EQ(plainNumber(0), " 0 ");
  EXPECT_EQ(plainNumber(1), " 1 ");
  EXPECT_EQ(plainNumber(1234567), " 1234567 ");
  EXPECT_EQ(plainNumber(-5), "-5 ");
  EXPECT_EQ(plainNumber(INT64_MAX_VALUE), " 9223372036854775807 ");
  EXPECT_EQ(plainNumber(INT64_MIN_VALUE), "-9223372036854775808 ");
  std::string out = "Record:  ";
  plainNumber(out, 42);
  EXPECT_EQ(out, "Record:   42 ");
}

}  // namespace
}  // namespace kelvo
