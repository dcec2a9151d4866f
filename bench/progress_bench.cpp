// What drawing the progress screen costs per record: the counter and the table of a record
// whose values mostly do not change, as the record loop drew them before it drew at most once
// per 256 KB of input.
#include <benchmark/benchmark.h>

#include "analysis/field_length_table.h"
#include "analysis/record_fields.h"
#include "output/progress_screen.h"
#include "output/text_console.h"

namespace kelvo {
namespace {

void drawEveryRecord(benchmark::State& state) {
  ConsoleState console;
  startConsole(console, 25, 1, 1);
  FieldLengthTable table;
  resetTable(table);
  RecordFields fields;
  fields.fieldCount = 10;
  fields.fieldLength.assign(11, 8);
  int64_t records = 0;
  for (auto _ : state) {
    fields.fieldLength[1 + records % 10] = static_cast<int32_t>(records % 17);
    addRecord(table, fields);
    showRecordCounter(console, ++records);
    showFieldTable(console, table);
  }
  benchmark::DoNotOptimize(console.cells.data());
  state.SetItemsProcessed(state.iterations());
}

void foldOnly(benchmark::State& state) {
  FieldLengthTable table;
  resetTable(table);
  RecordFields fields;
  fields.fieldCount = 10;
  fields.fieldLength.assign(11, 8);
  int64_t records = 0;
  for (auto _ : state) {
    fields.fieldLength[1 + records % 10] = static_cast<int32_t>(records % 17);
    ++records;
    addRecord(table, fields);
  }
  benchmark::DoNotOptimize(table.maxLen.data());
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(drawEveryRecord);
BENCHMARK(foldOnly);

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();
