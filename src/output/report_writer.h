// The report writer: the result of a run written to the report target the user named.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/field_length_table.h"
#include "base/run_settings.h"
#include "output/report_target.h"

namespace kelvo {

struct ConsoleState;
class FileSystem;
class Ports;
class Clock;

// What the report reads and the services it writes through.
struct ReportContext {
  const RunSettings& settings;
  int64_t recordsRead;
  const FieldLengthTable& table;
  FileSystem& fileSystem;
  Ports& ports;
  ConsoleState& console;
  Clock& clock;
  // Holds the target while it is open, so that the failure trap can close it.
  std::unique_ptr<ReportTarget>& openTarget;
};

// Opens settings.reportTarget (see openReportTarget), writes the report's lines with the date
// and time of one clock reading, and closes the target, everything written having reached it.
// Any failure is raised at once; the target then stays in openTarget for the trap to close.
void writeReport(ReportContext& context);

// Closes the open report target, if any, writing out what is still buffered, and forgets it
// (also when closing fails, which raises the target's failure).
void closeReportTarget(std::unique_ptr<ReportTarget>& target);

}  // namespace kelvo
