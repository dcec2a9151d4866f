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

// Folds records of 10 fields whose values mostly do not change; with the argument 1 it also
// draws the counter and the table after each one, as the record loop once did.
void foldRecords(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  ConsoleState console;
  startConsole(console, 25, 1, 1);
  FieldLengthTable table;
  resetTable(table);
  TableOnScreen drawn;
  RecordFields fields;
  fields.fieldCount = 10;
  fields.fieldLength.assign(foldRoom(10), 8);
  int64_t records = 0;
  for (auto _ : state) {
    fields.fieldLength[1 + records % 10] = static_cast<int32_t>(records % 17);
    ++records;
    addRecord<PLAIN_LANES>(table, fields);
    if (draw) {
      showRecordCounter(console, records);
      showFieldTable(console, drawn, table);
    }
  }
  benchmark::DoNotOptimize(console.cells.data());
  benchmark::DoNotOptimize(table.maxLen.data());
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(foldRecords)->ArgName("draw")->Arg(0)->Arg(1);

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();
