// The record loop the program runs: read lines, split them, fold them into the table, with the
// progress screen drawn into a memory console and the keyboard polled after every record, over
// about 64 MB of generated CR LF data of three shapes, from memory.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "analysis/field_length_table.h"
#include "analysis/line_reader.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"
#include "memory_byte_source.h"
#include "memory_platform.h"
#include "output/text_console.h"
#include "run/record_loop.h"

namespace kelvo {
namespace {

constexpr size_t DATA_BYTES = 64u << 20;
constexpr int64_t SETTINGS_BYTES = 12;  // a file name and a one-character delimiter

// Lines of `fieldsLow` to `fieldsHigh` fields of 0 to 2 * averageField bytes; every
// `quoteEvery`-th field (0: none) is quoted and holds a delimiter.
std::string generate(int fieldsLow, int fieldsHigh, int averageField, int quoteEvery) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> fieldCount(fieldsLow, fieldsHigh);
  std::uniform_int_distribution<int> fieldSize(0, 2 * averageField);
  std::string data;
  data.reserve(DATA_BYTES + 4096);
  int field = 0;
  while (data.size() < DATA_BYTES) {
    const int count = fieldCount(random);
    for (int i = 0; i < count; ++i) {
      if (i > 0) data += ',';
      const int size = fieldSize(random);
      if (quoteEvery != 0 && ++field % quoteEvery == 0) {
        data += '"' + std::string(size / 2, 'q') + ',' + std::string(size / 2, 'q') + '"';
      } else {
        for (int c = 0; c < size; ++c) data += static_cast<char>('a' + random() % 26);
      }
    }
    data += "\r\n";
  }
  return data;
}

void runPipeline(benchmark::State& state, const std::string& data) {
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

// About 10 fields and 100 bytes a line; one field in seven quoted around a delimiter.
void typicalCsv(benchmark::State& state) {
  static const std::string data = generate(8, 12, 8, 7);
  runPipeline(state, data);
}

// 1 to 3 fields, about 12 bytes a line.
void narrow(benchmark::State& state) {
  static const std::string data = generate(1, 3, 4, 0);
  runPipeline(state, data);
}

// 300 short fields a line.
void wide(benchmark::State& state) {
  static const std::string data = generate(300, 300, 2, 0);
  runPipeline(state, data);
}

BENCHMARK(typicalCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(narrow)->Unit(benchmark::kMillisecond);
BENCHMARK(wide)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();
