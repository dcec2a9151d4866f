// The byte classifier on one 256 KiB block held in the cache, per target: the hand-written ones
// this processor runs, and, when the build found Google Highway (libhwy-dev), the same kernel
// written with Highway for each of its targets (classifier_hwy.cpp), the measurement behind
// the choice of hand-written kernels (BENCHMARKS.md).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/vector_target.h"

namespace kelvo {

#ifdef KELVO_BENCH_HIGHWAY
std::vector<VectorTarget> highwayTargets();
#endif

namespace {

// Letters with about one byte in twelve a delimiter, one in a hundred a quote and one a CR.
const std::string BLOCK = [] {
  std::mt19937 random(1);
  std::string block(256 * 1024, 'a');
  for (char& c : block) {
    const unsigned x = random() % 100;
    c = x < 8 ? ',' : x < 9 ? '"' : x < 10 ? '\r' : static_cast<char>('a' + x % 26);
  }
  return block;
}();

void classifyBlock(benchmark::State& state, ClassifyWords classify) {
  std::vector<uint64_t> lineEnds(BLOCK.size() / 64), delimiters(lineEnds), quotes(lineEnds);
  const MaskWords out{lineEnds.data(), delimiters.data(), quotes.data()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(classify(BLOCK.data(), BLOCK.size() / 64, ',', out));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BLOCK.size()));
}

}  // namespace
}  // namespace kelvo

int main(int argc, char** argv) {
  using namespace kelvo;
  std::vector<VectorTarget> targets = vectorTargets();
#ifdef KELVO_BENCH_HIGHWAY
  for (const VectorTarget& target : highwayTargets()) targets.push_back(target);
#endif
  for (const VectorTarget& target : targets) {
    benchmark::RegisterBenchmark(target.name, classifyBlock, target.classify)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
}
