/*
 * Supplies ByteFinder's two out-of-line steps: the 64-byte compare mask of a window, built from
 * two AVX2 or four SSE2 compares depending on the build, and memchr for lines under 64 bytes.
 */
#include "analysis/byte_finder.h"

#include <immintrin.h>

#include <cstring>

namespace kelvo {

namespace {

// Bit i set: window[i] == byte, for the 64 bytes of `window`.
uint64_t equalMask(const char* window, char byte) {
#ifdef __AVX2__
  const __m256i wanted = _mm256_set1_epi8(byte);
  auto half = [&](int offset) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + offset));
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, wanted))));
  };
  // Both halves are uint64_t, so shifting half(32) by 32 puts its bits at 32 to 63.
  return half(0) | half(32) << 32;
#else
  const __m128i wanted = _mm_set1_epi8(byte);
  uint64_t mask = 0;
  for (int offset = 0; offset < 64; offset += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + offset));
    // Each movemask gives 16 bits; the byte offset doubles as their bit position in the word.
    mask |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))) << offset;
  }
  return mask;
#endif
}

}  // namespace

uint64_t ByteFinder::windowMask(const char* base, char byte) { return equalMask(base, byte); }

const char* ByteFinder::tail(const char* from, const char* end, char byte) {
  return static_cast<const char*>(std::memchr(from, byte, static_cast<size_t>(end - from)));
}

}  // namespace kelvo
