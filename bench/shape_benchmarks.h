// The benchmarks run per shape of benchmark data (shapes.h) and per vector target this processor
// runs, named PREFIXSHAPE/TARGET: `--benchmark_filter=quoted/avx2` picks one.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "analysis/vector_target.h"
#include "shapes.h"

namespace kelvo::bench {

using ShapeRun = void (*)(benchmark::State& state, const std::string& data,
                          const VectorTarget& target);

// Makes `bytes` of each shape once, and registers each of `runs` (a name prefix and what it runs)
// on it for every target.
inline void registerShapeBenchmarks(size_t bytes, benchmark::TimeUnit unit,
                                    std::initializer_list<std::pair<const char*, ShapeRun>> runs) {
  for (const Shape& shape : SHAPES) {
    auto* data = new std::string;  // lives as long as the benchmarks
    appendShape(*data, shape, bytes);
    for (const VectorTarget& target : vectorTargets()) {
      for (const auto& [prefix, run] : runs) {
        benchmark::RegisterBenchmark(
            (std::string(prefix) + shape.name + "/" + target.name).c_str(),
            [data, target, run = run](benchmark::State& state) { run(state, *data, target); })
            ->Unit(unit);
      }
    }
  }
}

}  // namespace kelvo::bench
