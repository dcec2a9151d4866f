// The search for field ends alone (field_ends.h), per shape of benchmark data (shapes.h) and per
// vector target this processor runs: 1 MB of the shape, classified once into blocks of the line
// reader's size, then searched block by block, with the time given per mask word (64 bytes).
// `--benchmark_filter=quoted/` picks a shape. The gathering of the places takes most of the
// search on AVX2, and this is where a change to it shows without the rest of the record loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/byte_classifier.h"
#include "analysis/field_ends.h"
#include "analysis/vector_target.h"
#include "shape_benchmarks.h"

namespace kelvo {
namespace {

constexpr size_t BLOCK_BYTES = size_t{64} * 1024;
constexpr size_t BLOCKS = 16;

void searchBlocks(benchmark::State& state, const std::string& data, const VectorTarget& target) {
  useVectorTarget(target);
  std::vector<ByteMasks> masks(BLOCKS);
  for (size_t block = 0; block < BLOCKS; ++block) {
    classifyInto(masks[block], data.data() + block * BLOCK_BYTES, BLOCK_BYTES, ',');
    masks[block].lineEnds[BLOCK_BYTES / 64] |= 1;  // the block's end, as the line reader sets it
  }
  FieldEnds found;
  for (auto _ : state) {
    for (const ByteMasks& block : masks) target.findFieldEnds(block, BLOCK_BYTES / 64 + 1, found);
    benchmark::DoNotOptimize(found.places.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BLOCKS * BLOCK_BYTES));
  // Seconds a word, shown with its prefix (n for nanoseconds).
  state.counters["word"] =
      benchmark::Counter(static_cast<double>(state.iterations() * BLOCKS * BLOCK_BYTES / 64),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace
}  // namespace kelvo

int main(int argc, char** argv) {
  using namespace kelvo;
  bench::registerShapeBenchmarks(BLOCKS * BLOCK_BYTES, benchmark::kMicrosecond,
                                 {{"", searchBlocks}});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
