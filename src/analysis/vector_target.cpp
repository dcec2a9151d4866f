#include "analysis/vector_target.h"

#include <string_view>

namespace kelvo {

namespace {

bool always() noexcept { return true; }
#if defined(__x86_64__)
bool hasAvx2() noexcept {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
}
bool hasAvx512() noexcept {
  return hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}
bool hasAvx512Vbmi2() noexcept { return hasAvx512() && __builtin_cpu_supports("avx512vbmi2"); }
#endif

// Every target compiled in, plainest first, with the test whether this processor runs it.
struct Candidate {
  VectorTarget target;
  bool (*runsHere)() noexcept;
};

constexpr Candidate CANDIDATES[] = {
    {{"plain", classifyPlain, findFieldEndsPlain, gatherLinePlacesPlain, LoopCopy::Plain}, always},
#if defined(__x86_64__)
    {{"sse2", classifySse2, findFieldEndsPlain, gatherLinePlacesPlain, LoopCopy::Plain}, always},
    {{"avx2", classifyAvx2, findFieldEndsAvx2, gatherLinePlacesAvx2, LoopCopy::Avx2}, hasAvx2},
    {{"avx512", classifyAvx512, findFieldEndsAvx512Dword, gatherLinePlacesAvx512Dword,
      LoopCopy::Avx512},
     hasAvx512},
    {{"avx512vbmi2", classifyAvx512, findFieldEndsAvx512, gatherLinePlacesAvx512, LoopCopy::Avx512},
     hasAvx512Vbmi2},
#elif defined(__aarch64__)
    {{"neon", classifyNeon, findFieldEndsNeon, gatherLinePlacesNeon, LoopCopy::Plain}, always},
#endif
};

// The widest target the build may choose (KELVO_MAX_VECTOR_TARGET); every one when empty.
#if defined(KELVO_MAX_VECTOR_TARGET)
constexpr std::string_view WIDEST_ALLOWED = KELVO_MAX_VECTOR_TARGET;
#else
constexpr std::string_view WIDEST_ALLOWED;
#endif

// Calls `take` with each target this processor runs, plainest first, up to the widest allowed.
template <class Take>
void forTargetsHere(Take take) noexcept(noexcept(take(CANDIDATES[0].target))) {
#if defined(__x86_64__)
  __builtin_cpu_init();  // the processor's features may be asked before main
#endif
  for (const Candidate& candidate : CANDIDATES) {
    if (candidate.runsHere()) take(candidate.target);
    if (candidate.target.name == WIDEST_ALLOWED) break;
  }
}

VectorTarget widestTarget() noexcept {
  VectorTarget widest = CANDIDATES[0].target;
  forTargetsHere([&](const VectorTarget& target) noexcept { widest = target; });
  return widest;
}

}  // namespace

VectorTarget detail::chosenTarget = widestTarget();

std::vector<VectorTarget> vectorTargets() {
  std::vector<VectorTarget> targets;
  forTargetsHere([&](const VectorTarget& target) { targets.push_back(target); });
  return targets;
}

void useVectorTarget(const VectorTarget& target) { detail::chosenTarget = target; }

}  // namespace kelvo
