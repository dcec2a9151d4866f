// The run driver: the program's main line, from the start values of the table to the end.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/field_length_table.h"
#include "analysis/line_reader.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"
#include "base/run_settings.h"
#include "output/report_writer.h"
#include "output/text_console.h"
#include "platform/file_system/byte_source.h"
#include "run/platform.h"
#include "run/run_step.h"

namespace kelvo {

// The run context: owns every record of the run for its whole life.
struct Run {
  explicit Run(Platform& p) : platform(p) {}
  Platform& platform;
  RunStep step = RunStep::Starting;
  RunSettings settings;
  ConsoleState console;
  FieldLengthTable table;
  LineReader reader;
  StringSpace space;
  RecordFields fields;
  int64_t recordsRead = 0;
  std::unique_ptr<ByteSource> input;           // open from openInput to closeInput
  std::unique_ptr<ReportTarget> reportTarget;  // open only while the report is written
};

// Runs the program on its arguments with the console already started, and returns
// the exit status: 0 after a normal end, the usage screen, an empty answer or a quit;
// FILE_NOT_FOUND when the input is not located; the failure code after a trapped failure; 255 after
// the plain failure report. Every file is closed when it returns; the display is not yet finished.
int runProgram(Run& run, int argc, const char* const* argv);

}  // namespace kelvo
