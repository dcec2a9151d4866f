#include "analysis/byte_classifier.h"

#include <cstring>

#include "analysis/vector_target.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace kelvo {

namespace {

constexpr char CR = '\r';
constexpr char NUL = '\0';
constexpr char END_OF_FILE = '\x1a';
constexpr char QUOTE = '"';
// Fills the last word of a stretch past its end: none of the bytes the line reader looks at.
constexpr char PADDING = ' ';

#if defined(__x86_64__)
inline uint64_t movemask16(__m128i equal) {
  return static_cast<uint16_t>(_mm_movemask_epi8(equal));
}

[[gnu::target("avx2")]] inline uint64_t movemask32(__m256i equal) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(equal));
}
#endif

}  // namespace

// The plain one: a byte at a time. The reference for the others, and the fallback on a
// processor without a vector unit this file knows.
bool classifyPlain(const char* data, size_t words, char delimiter, const MaskWords& out) {
  uint64_t odd = 0;
  for (size_t w = 0; w < words; ++w) {
    uint64_t lineEnds = 0, delimiters = 0, quotes = 0;
    for (int i = 0; i < 64; ++i) {
      const char c = data[64 * w + i];
      const uint64_t bit = uint64_t{1} << i;
      if (c == NUL || c == END_OF_FILE) odd |= bit;
      if (c == CR || c == NUL || c == END_OF_FILE) lineEnds |= bit;
      if (c == delimiter) delimiters |= bit;
      if (c == QUOTE) quotes |= bit;
    }
    out.lineEnds[w] = lineEnds;
    out.delimiters[w] = delimiters;
    out.quotes[w] = quotes;
  }
  return odd != 0;
}

#if defined(__x86_64__)

// SSE2, which every x86-64 has: four 16-byte compares per kind and word.
bool classifySse2(const char* data, size_t words, char delimiter, const MaskWords& out) {
  const __m128i cr = _mm_set1_epi8(CR), nul = _mm_setzero_si128(), eof = _mm_set1_epi8(END_OF_FILE);
  const __m128i delim = _mm_set1_epi8(delimiter), quote = _mm_set1_epi8(QUOTE);
  __m128i odd = _mm_setzero_si128();
  for (size_t w = 0; w < words; ++w) {
    uint64_t lineEnds = 0, delimiters = 0, quotes = 0;
    for (size_t part = 0; part < 4; ++part) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 64 * w + 16 * part));
      const __m128i rare = _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, eof));
      const size_t shift = 16 * part;
      odd = _mm_or_si128(odd, rare);
      lineEnds |= movemask16(_mm_or_si128(rare, _mm_cmpeq_epi8(bytes, cr))) << shift;
      delimiters |= movemask16(_mm_cmpeq_epi8(bytes, delim)) << shift;
      quotes |= movemask16(_mm_cmpeq_epi8(bytes, quote)) << shift;
    }
    out.lineEnds[w] = lineEnds;
    out.delimiters[w] = delimiters;
    out.quotes[w] = quotes;
  }
  return _mm_movemask_epi8(odd) != 0;
}

// AVX2: two 32-byte compares per kind and word.
[[gnu::target("avx2")]] bool classifyAvx2(const char* data, size_t words, char delimiter,
                                          const MaskWords& out) {
  const __m256i cr = _mm256_set1_epi8(CR), nul = _mm256_setzero_si256();
  const __m256i eof = _mm256_set1_epi8(END_OF_FILE);
  const __m256i delim = _mm256_set1_epi8(delimiter), quote = _mm256_set1_epi8(QUOTE);
  __m256i odd = _mm256_setzero_si256();
  for (size_t w = 0; w < words; ++w) {
    uint64_t lineEnds = 0, delimiters = 0, quotes = 0;
    for (size_t half = 0; half < 2; ++half) {
      const __m256i bytes =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 64 * w + 32 * half));
      const __m256i rare =
          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul), _mm256_cmpeq_epi8(bytes, eof));
      const size_t shift = 32 * half;
      odd = _mm256_or_si256(odd, rare);
      lineEnds |= movemask32(_mm256_or_si256(rare, _mm256_cmpeq_epi8(bytes, cr))) << shift;
      delimiters |= movemask32(_mm256_cmpeq_epi8(bytes, delim)) << shift;
      quotes |= movemask32(_mm256_cmpeq_epi8(bytes, quote)) << shift;
    }
    out.lineEnds[w] = lineEnds;
    out.delimiters[w] = delimiters;
    out.quotes[w] = quotes;
  }
  return !_mm256_testz_si256(odd, odd);
}

// AVX-512 (BW): one 64-byte compare per kind and word, straight into a mask register.
[[gnu::target("avx512f,avx512bw")]] bool classifyAvx512(const char* data, size_t words,
                                                        char delimiter, const MaskWords& out) {
  const __m512i cr = _mm512_set1_epi8(CR), nul = _mm512_setzero_si512();
  const __m512i eof = _mm512_set1_epi8(END_OF_FILE);
  const __m512i delim = _mm512_set1_epi8(delimiter), quote = _mm512_set1_epi8(QUOTE);
  uint64_t odd = 0;
  for (size_t w = 0; w < words; ++w) {
    const __m512i bytes = _mm512_loadu_si512(data + 64 * w);
    const uint64_t rare = _mm512_cmpeq_epi8_mask(bytes, nul) | _mm512_cmpeq_epi8_mask(bytes, eof);
    odd |= rare;
    out.lineEnds[w] = rare | _mm512_cmpeq_epi8_mask(bytes, cr);
    out.delimiters[w] = _mm512_cmpeq_epi8_mask(bytes, delim);
    out.quotes[w] = _mm512_cmpeq_epi8_mask(bytes, quote);
  }
  return odd != 0;
}

#elif defined(__aarch64__)

namespace {

// Bit i of the result set when byte i of the four vectors (64 bytes) is all ones: each byte
// keeps its own bit of eight, then three rounds of pairwise adds gather them.
uint64_t neonBits(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
  const uint8x16_t weight = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t ab = vpaddq_u8(vandq_u8(a, weight), vandq_u8(b, weight));
  const uint8x16_t cd = vpaddq_u8(vandq_u8(c, weight), vandq_u8(d, weight));
  const uint8x16_t all = vpaddq_u8(ab, cd);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
}

}  // namespace

// NEON: four 16-byte compares per kind and word.
bool classifyNeon(const char* data, size_t words, char delimiter, const MaskWords& out) {
  const uint8x16_t cr = vdupq_n_u8(CR), eof = vdupq_n_u8(END_OF_FILE);
  const uint8x16_t delim = vdupq_n_u8(static_cast<uint8_t>(delimiter)), quote = vdupq_n_u8(QUOTE);
  uint8x16_t odd = vdupq_n_u8(0);
  for (size_t w = 0; w < words; ++w) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(data + 64 * w);
    uint8x16_t rare[4], ends[4], delims[4], quotes[4];
    for (size_t part = 0; part < 4; ++part) {
      const uint8x16_t bytes = vld1q_u8(at + 16 * part);
      rare[part] = vorrq_u8(vceqzq_u8(bytes), vceqq_u8(bytes, eof));
      ends[part] = vorrq_u8(rare[part], vceqq_u8(bytes, cr));
      delims[part] = vceqq_u8(bytes, delim);
      quotes[part] = vceqq_u8(bytes, quote);
      odd = vorrq_u8(odd, rare[part]);
    }
    out.lineEnds[w] = neonBits(ends[0], ends[1], ends[2], ends[3]);
    out.delimiters[w] = neonBits(delims[0], delims[1], delims[2], delims[3]);
    out.quotes[w] = neonBits(quotes[0], quotes[1], quotes[2], quotes[3]);
  }
  return vmaxvq_u8(odd) != 0;
}

#endif

bool classifyBytes(const char* data, size_t size, char delimiter, const MaskWords& out) {
  const size_t whole = size / 64;
  bool odd = currentVectorTarget().classify(data, whole, delimiter, out);
  const size_t left = size % 64;
  if (left == 0) return odd;
  // The last, partial word: its bytes padded to a whole word, and the bits past the end cleared.
  char last[64];
  std::memset(last, PADDING, sizeof last);
  std::memcpy(last, data + 64 * whole, left);
  const MaskWords tail{out.lineEnds + whole, out.delimiters + whole, out.quotes + whole};
  odd |= currentVectorTarget().classify(last, 1, delimiter, tail);
  const uint64_t kept = (uint64_t{1} << left) - 1;
  tail.lineEnds[0] &= kept;
  tail.delimiters[0] &= kept;
  tail.quotes[0] &= kept;
  return odd;
}

bool classifyInto(ByteMasks& masks, const char* data, size_t size, char delimiter) {
  const size_t words = size / 64 + 1;
  // quotes is made larger last: when memory runs out on the way, the next call makes all three
  // larger again (a reader summarising parts goes on after a failed part).
  if (masks.quotes.size() < words) {
    masks.lineEnds.resize(words + LINE_END_SLACK);
    masks.delimiters.resize(words);
    masks.quotes.resize(words);
  }
  const MaskWords out{masks.lineEnds.data(), masks.delimiters.data(), masks.quotes.data()};
  if (size % 64 == 0)
    out.lineEnds[words - 1] = out.delimiters[words - 1] = out.quotes[words - 1] = 0;
  return classifyBytes(data, size, delimiter, out);
}

}  // namespace kelvo
