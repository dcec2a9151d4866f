// The report's text: what the report writer writes, independent of the target it goes to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/field_length_table.h"
#include "base/run_settings.h"
#include "platform/process/clock.h"

namespace kelvo {

// One report target as the report's text sees it: text items and line ends. A printer in
// normal mode checks the room on the line only before items that do not come from a number
// template.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void item(std::string_view text, bool fromTemplate) = 0;
  virtual void lineEnd() = 0;
};

// The date text of the reading: "MM-DD-YYYY". It is the reading's own date, also when the time
// text rounds up to "24:00:00".
std::string dateText(const ClockReading& reading);

// The time text of the reading: "HH:MM:SS", rounded to the nearest second (50 hundredths or
// more round up); seconds carry into minutes and minutes into hours, and the hour does not
// wrap, so 23:59:59.50 gives "24:00:00".
std::string timeText(const ClockReading& reading);

// Writes the report's lines to `sink`: "Log of:  " and the input path; the date and time of
// `reading`; an empty line; the records read; an empty line; one row per position 1 to
// mostFields; an empty line; the field-count line; "End of Report"; and, for a target whose
// first three characters are "LPT" in any letter case, a line holding the form feed. Raises
// only what the sink raises.
void writeReportLines(ReportSink& sink, const RunSettings& settings, int64_t recordsRead,
                      const FieldLengthTable& table, const ClockReading& reading);

}  // namespace kelvo
