// The byte classifier's kernel written with Google Highway, compiled for each of its x86
// targets: only for classifier_bench, to weigh it against the hand-written kernels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/vector_target.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "classifier_hwy.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kelvo {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// As the hand-written kernels: per 64-byte word a mask of CR, 00h and 1Ah, one of the delimiter
// and one of the double quote; true when 00h or 1Ah occurs.
bool classifyWords(const char* data, size_t words, char delimiter, const MaskWords& out) {
  const hn::ScalableTag<uint8_t> d;
  const size_t lanes = hn::Lanes(d);
  const auto cr = hn::Set(d, '\r'), nul = hn::Zero(d), eof = hn::Set(d, 0x1a);
  const auto delim = hn::Set(d, static_cast<uint8_t>(delimiter)), quote = hn::Set(d, '"');
  auto odd = hn::Zero(d);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  for (size_t w = 0; w < words; ++w) {
    uint8_t lineEnds[8], delimiters[8], quotes[8];
    for (size_t i = 0; i < 64; i += lanes) {
      const auto v = hn::LoadU(d, bytes + 64 * w + i);
      const auto rare = hn::Or(hn::Eq(v, nul), hn::Eq(v, eof));
      odd = hn::Or(odd, hn::VecFromMask(d, rare));
      hn::StoreMaskBits(d, hn::Or(rare, hn::Eq(v, cr)), lineEnds + i / 8);
      hn::StoreMaskBits(d, hn::Eq(v, delim), delimiters + i / 8);
      hn::StoreMaskBits(d, hn::Eq(v, quote), quotes + i / 8);
    }
    std::memcpy(&out.lineEnds[w], lineEnds, 8);
    std::memcpy(&out.delimiters[w], delimiters, 8);
    std::memcpy(&out.quotes[w], quotes, 8);
  }
  return !hn::AllFalse(d, hn::MaskFromVec(odd));
}

}  // namespace HWY_NAMESPACE
}  // namespace kelvo
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kelvo {

HWY_EXPORT(classifyWords);

bool classifyDispatched(const char* data, size_t words, char delimiter, const MaskWords& out) {
  return HWY_DYNAMIC_DISPATCH(classifyWords)(data, words, delimiter, out);
}

std::vector<VectorTarget> highwayTargets() {
  std::vector<VectorTarget> targets;
  const int64_t here = hwy::SupportedTargets();
#if HWY_TARGETS & HWY_SSE4
  if (here & HWY_SSE4)
    targets.push_back({"highway-sse4", N_SSE4::classifyWords, findFieldEndsPlain, LoopCopy::Plain});
#endif
#if HWY_TARGETS & HWY_AVX2
  if (here & HWY_AVX2)
    targets.push_back({"highway-avx2", N_AVX2::classifyWords, findFieldEndsPlain, LoopCopy::Plain});
#endif
#if HWY_TARGETS & HWY_AVX3
  if (here & HWY_AVX3)
    targets.push_back({"highway-avx3", N_AVX3::classifyWords, findFieldEndsPlain, LoopCopy::Plain});
#endif
  targets.push_back(
      {"highway-dispatched", classifyDispatched, findFieldEndsPlain, LoopCopy::Plain});
  return targets;
}

}  // namespace kelvo
#endif
