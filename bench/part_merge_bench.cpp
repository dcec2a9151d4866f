// What merging a part's summary costs beside reading the part: the table, the held lengths and
// the string space, for parts whose records have 12, 300 and 5,000 field positions.
#include <benchmark/benchmark.h>

#include "analysis/field_length_table.h"
#include "analysis/part_summary.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"

namespace kelvo {
namespace {

void mergeParts(benchmark::State& state) {
  const auto positions = static_cast<int32_t>(state.range(0));
  PartSummary summary;
  resetTable(summary.table);
  RecordFields part;
  part.fieldCount = positions;
  part.fieldLength.assign(foldRoom(static_cast<size_t>(positions)), 3);
  addRecord<PLAIN_LANES>(summary.table, part);
  part.fieldCount = positions / 2;  // a shorter record: the merge zeroes positions after it
  addRecord<PLAIN_LANES>(summary.table, part);
  summary.records = 2;
  summary.lastLength.assign(part.fieldLength.begin(), part.fieldLength.end());
  summary.lastFieldCount = positions / 2;

  FieldLengthTable table;
  resetTable(table);
  RecordFields fields;
  StringSpace space;
  int64_t recordsRead = 0;
  for (auto _ : state) mergePart(summary, table, fields, space, recordsRead);
  benchmark::DoNotOptimize(table.minLen.data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mergeParts)->Arg(12)->Arg(300)->Arg(5000);

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();
