#include "output/report_lines.h"

#include <span>

#include "base/dos_text.h"
#include "output/number_templates.h"

namespace kelvo {
namespace {

constexpr std::string_view FORM_FEED = "\x0c";

// Appends `value` in at least `width` digits, with leading zeros.
void appendPadded(std::string& out, int value, size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// The printer test of the report target: its first three characters, a to z taken as upper
// case, are "LPT". (The code page 850 capitals of letters above 127 are never L, P or T.)
bool namesPrinter(std::string_view target) {
  constexpr std::string_view PRINTER = "LPT";
  return equalsUpperCased(target.substr(0, PRINTER.size()), PRINTER);
}

void writeText(ReportSink& sink, std::string_view text) { sink.item(text, false); }

void writeEmptyLine(ReportSink& sink) {
  writeText(sink, "");
  sink.lineEnd();
}

// Writes one template statement, reusing `line` so that the rows need no allocation each.
void writeStatement(ReportSink& sink, std::string& line, std::string_view tmpl,
                    std::span<const int64_t> values) {
  line.clear();
  applyTemplate(line, tmpl, values);
  sink.item(line, true);
}

}  // namespace

std::string dateText(const ClockReading& reading) {
  std::string text;
  appendPadded(text, reading.month, 2);
  text += '-';
  appendPadded(text, reading.day, 2);
  text += '-';
  appendPadded(text, reading.year, 4);
  return text;
}

std::string timeText(const ClockReading& reading) {
  // Rounded seconds of the day; the hours are what is left above the minutes, so 24 stays 24.
  const int seconds = reading.hour * 3600 + reading.minute * 60 + reading.second +
                      (reading.hundredths >= 50 ? 1 : 0);
  std::string text;
  appendPadded(text, seconds / 3600, 2);
  text += ':';
  appendPadded(text, seconds / 60 % 60, 2);
  text += ':';
  appendPadded(text, seconds % 60, 2);
  return text;
}

void writeReportLines(ReportSink& sink, const RunSettings& settings, int64_t recordsRead,
                      const FieldLengthTable& table, const ClockReading& reading) {
  std::string line;
  writeText(sink, "Log of:  ");
  writeText(sink, settings.inputPath);
  sink.lineEnd();
  writeText(sink, dateText(reading));
  writeText(sink, "  ");
  writeText(sink, timeText(reading));
  sink.lineEnd();
  writeEmptyLine(sink);
  writeStatement(sink, line, RECORDS_READ_TEMPLATE, std::span(&recordsRead, 1));
  sink.lineEnd();
  writeEmptyLine(sink);
  for (int32_t i = 1; i <= table.mostFields; ++i) {
    const auto position = static_cast<size_t>(i);
    const int64_t row[] = {i, table.minLen[position], table.maxLen[position]};
    writeStatement(sink, line, REPORT_ROW_TEMPLATE, row);
    sink.lineEnd();
  }
  writeEmptyLine(sink);
  const int64_t fieldCounts[] = {table.fewestFields, table.mostFields};
  writeStatement(sink, line, FIELD_COUNT_TEMPLATE, fieldCounts);
  sink.lineEnd();
  writeText(sink, "End of Report");
  sink.lineEnd();
  if (namesPrinter(settings.reportTarget)) {
    writeText(sink, FORM_FEED);
    sink.lineEnd();
  }
}

}  // namespace kelvo
