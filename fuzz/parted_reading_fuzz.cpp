// The record loop over arbitrary bytes read in parts of a fuzzer-chosen size on 1 to 4 threads,
// against the same loop reading them in order: the same counter, table, held field texts,
// failure, reader state and screen, whichever parts the other threads summarise first.
#include <string>
#include <string_view>

#include "analysis/field_length_table.h"
#include "analysis/line_reader.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"
#include "base/failure.h"
#include "base/limits.h"
#include "base/run_settings.h"
#include "fuzz_input.h"
#include "memory_byte_source.h"
#include "memory_platform.h"
#include "output/progress_screen.h"
#include "output/text_console.h"
#include "run/parted_reading.h"
#include "run/record_loop.h"

namespace kelvo::fuzz {
namespace {

constexpr std::string_view INPUT_PATH = "DATA.TXT";

// A run's record loop over the file in memory, below the run header, with no key typed.
struct Reading {
  Reading(std::string_view data, const std::string& delimiter, int64_t settingsBytes)
      : source(data), space{settingsBytes} {
    startConsole(console, 25, 1, 1);
    showRunHeader(console, RunSettings{std::string(INPUT_PATH), delimiter, ""});
    resetTable(table);
    openInput(reader, source, delimiter);
  }

  void read(auto&& loopOver) {
    try {
      loopOver(loop);
    } catch (const Failure& caught) {
      failure = caught.code;
    }
  }

  MemoryByteSource source;
  LineReader reader;
  StringSpace space;
  RecordFields fields;
  FieldLengthTable table;
  int64_t recordsRead = 0;
  ConsoleState console;
  MemoryDisplay display;
  MemoryKeyboard keyboard{display};
  RunStep step = RunStep::Reading;
  RecordLoop loop{reader, space, fields, table, recordsRead, console, display, keyboard, step};
  int failure = 0;
};

// Everything the run goes on with: the counter, the failure, the table, the held texts (and
// the lengths they are made of), what the reader tells about a long line, the step and the
// screen's cells and cursor.
void expectSameRun(const Reading& inOrder, const Reading& inParts) {
  expect(inOrder.recordsRead == inParts.recordsRead, "recordsRead");
  expect(inOrder.failure == inParts.failure, "failure code");
  expect(inOrder.table.mostFields == inParts.table.mostFields, "mostFields");
  expect(inOrder.table.fewestFields == inParts.table.fewestFields, "fewestFields");
  for (int32_t i = 1; i <= inOrder.table.mostFields; ++i) {
    expect(inOrder.table.minLen[i] == inParts.table.minLen[i], "minLen");
    expect(inOrder.table.maxLen[i] == inParts.table.maxLen[i], "maxLen");
    expect(inOrder.fields.fieldLength[i] == inParts.fields.fieldLength[i], "held field length");
  }
  expect(inOrder.space.heldBytes == inParts.space.heldBytes, "heldBytes");
  expect(inOrder.reader.longLineHeldLineFeed == inParts.reader.longLineHeldLineFeed,
         "longLineHeldLineFeed");
  expect(inOrder.step == inParts.step, "step");
  expect(inOrder.console.cells.size() == inParts.console.cells.size(), "screen size");
  for (size_t i = 0; i < inOrder.console.cells.size(); ++i) {
    const Cell& a = inOrder.console.cells[i];
    const Cell& b = inParts.console.cells[i];
    expect(a.ch == b.ch && a.attr == b.attr, "screen cell");
  }
  expect(inOrder.console.cursorRow == inParts.console.cursorRow &&
             inOrder.console.cursorColumn == inParts.console.cursorColumn,
         "cursor");
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: two bytes for the part size (1 to 4096), a byte for the threads (1 to 4), the
// delimiter's length (0 to 3) and bytes, two bytes for the settings texts' share of the string
// space (0 to all of it), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  const PartPlan plan{static_cast<int64_t>(input.number(2) % 4096) + 1, input.byte() % 4 + 1};
  const std::string delimiter(input.bytes(input.byte() % 4));
  const auto settingsBytes = static_cast<int64_t>(input.number(2) % (STRING_SPACE + 1));
  const std::string_view file = input.rest();

  fuzz::Reading inOrder(file, delimiter, settingsBytes);
  inOrder.read([](RecordLoop& loop) { runRecordLoop(loop); });
  fuzz::Reading inParts(file, delimiter, settingsBytes);
  inParts.read([&](RecordLoop& loop) { runPartedLoop(loop, inParts.source, plan); });
  fuzz::expectSameRun(inOrder, inParts);
  return 0;
}
