// The record loop the program runs: read lines, split them, fold them into the table, with the
// progress screen drawn into a memory console and the keyboard polled after every record, over
// 32 MB of each shape of benchmark data (shapes.h), from memory, on every vector target this
// processor runs; and the summary of the same bytes as one part, as the other threads of reading
// in parts make it. `--benchmark_filter=narrow/avx2` picks one, `summary/` the summaries.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/field_length_table.h"
#include "analysis/line_reader.h"
#include "analysis/part_summary.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"
#include "analysis/vector_target.h"
#include "memory_byte_source.h"
#include "memory_platform.h"
#include "output/text_console.h"
#include "run/record_loop.h"
#include "shape_benchmarks.h"

namespace kelvo {
namespace {

constexpr size_t DATA_BYTES = 32u << 20;
constexpr int64_t SETTINGS_BYTES = 12;  // a file name and a one-character delimiter

void runPipeline(benchmark::State& state, const std::string& data, const VectorTarget& target) {
  useVectorTarget(target);
  MemoryDisplay display;
  MemoryKeyboard keyboard{display};  // no key is ever waiting
  int64_t records = 0;
  for (auto _ : state) {
    MemoryByteSource source(data);  // reads the data in place: nothing copied per pass
    LineReader reader;
    StringSpace space{SETTINGS_BYTES};
    RecordFields fields;
    FieldLengthTable table;
    ConsoleState console;
    startConsole(console, 25, 1, 1);
    RunStep step = RunStep::Reading;
    int64_t recordsRead = 0;
    RecordLoop loop{reader, space, fields, table, recordsRead, console, display, keyboard, step};
    resetTable(table);
    openInput(reader, source, ",");
    runRecordLoop(loop);
    closeInput(reader);
    records += recordsRead;
    benchmark::DoNotOptimize(table.mostFields);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
  state.counters["records"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void runSummary(benchmark::State& state, const std::string& data, const VectorTarget& target) {
  useVectorTarget(target);
  int64_t records = 0;
  for (auto _ : state) {
    MemoryByteSource source(data);
    LineReader reader;
    RecordFields fields;
    PartSummary summary;
    openInput(reader, source, ",");
    summarizePart(reader, fields, SETTINGS_BYTES, summary);
    closeInput(reader);
    records += summary.records;
    benchmark::DoNotOptimize(summary.table.mostFields);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
  state.counters["records"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

}  // namespace
}  // namespace kelvo

int main(int argc, char** argv) {
  using namespace kelvo;
  bench::registerShapeBenchmarks(DATA_BYTES, benchmark::kMillisecond,
                                 {{"", runPipeline}, {"summary/", runSummary}});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
