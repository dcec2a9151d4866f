#include "analysis/vector_target.h"

namespace kelvo {

namespace {

bool always() noexcept { return true; }
#if defined(__x86_64__)
bool hasAvx2() noexcept { return __builtin_cpu_supports("avx2"); }
bool hasAvx512() noexcept { return __builtin_cpu_supports("avx512bw"); }
bool hasAvx512Vbmi2() noexcept {
  return hasAvx512() && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt") &&
         __builtin_cpu_supports("bmi2");
}
#endif

// Every target compiled in, plainest first, with the test whether this processor runs it.
struct Candidate {
  VectorTarget target;
  bool (*runsHere)() noexcept;
};

constexpr Candidate CANDIDATES[] = {
    {{"plain", classifyPlain, cutPairedQuotesPlain, false}, always},
#if defined(__x86_64__)
    {{"sse2", classifySse2, cutPairedQuotesPlain, false}, always},
    {{"avx2", classifyAvx2, cutPairedQuotesPlain, false}, hasAvx2},
    {{"avx512", classifyAvx512, cutPairedQuotesPlain, false}, hasAvx512},
    {{"avx512vbmi2", classifyAvx512, cutPairedQuotesAvx512, true}, hasAvx512Vbmi2},
#elif defined(__aarch64__)
    {{"neon", classifyNeon, cutPairedQuotesPlain, false}, always},
#endif
};

VectorTarget bestTarget() noexcept {
#if defined(__x86_64__)
  __builtin_cpu_init();  // the processor's features may be asked before main
#endif
  VectorTarget best = CANDIDATES[0].target;
  for (const Candidate& candidate : CANDIDATES) {
    if (candidate.runsHere()) best = candidate.target;
  }
  return best;
}

}  // namespace

VectorTarget detail::chosenTarget = bestTarget();

std::vector<VectorTarget> vectorTargets() {
  std::vector<VectorTarget> targets;
  for (const Candidate& candidate : CANDIDATES) {
    if (candidate.runsHere()) targets.push_back(candidate.target);
  }
  return targets;
}

void useVectorTarget(const VectorTarget& target) { detail::chosenTarget = target; }

}  // namespace kelvo
