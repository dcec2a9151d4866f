// The mask primitives that the search for field ends (field_ends.h) takes from the processor, one
// policy (a class of static members) per kind of processor:
// - quoteStretches(quotes): bit i set when an odd number of the quotes at or below bit i are set
//   (a prefix-XOR): from each opening quote up to the closing one;
// - gatherPlaces(bits, marks, base, out): for each set bit i of `bits`, lowest first, writes
//   base + 2 * i + bit i of `marks` from `out` on, and returns the end of them. It may write up
//   to GATHER_SLACK entries past `out`, whatever it returns.
// Everything else is written once, over 64-bit masks.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "analysis/vector_code.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace kelvo {

// Entries past the end of its places that a gathering may write: a word's 64 at once, and the
// one after them, which the AVX2 gathering may raise by one.
constexpr size_t GATHER_SLACK = 65;

// The prefix-XOR by shifts, for processors without a carry-less multiply.
constexpr uint64_t prefixXorByShifts(uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// A byte's set bits: their places 0 to 7 times `step`, lowest first, then zeros.
struct BytePlaces {
  alignas(8) uint8_t place[256][8];
};

constexpr BytePlaces bytePlaces(uint8_t step) {
  BytePlaces table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned taken = 0;
    for (uint8_t bit = 0; bit < 8; ++bit) {
      if ((byte >> bit) & 1) table.place[byte][taken++] = static_cast<uint8_t>(step * bit);
    }
  }
  return table;
}

inline constexpr BytePlaces BYTE_PLACES = bytePlaces(1);
inline constexpr BytePlaces DOUBLED_BYTE_PLACES = bytePlaces(2);

// Byte i holds 2 * i: a place within its word, doubled.
constexpr std::array<uint8_t, 64> doubledBytes() {
  std::array<uint8_t, 64> bytes{};
  for (uint8_t i = 0; i < 64; ++i) bytes[i] = static_cast<uint8_t>(2 * i);
  return bytes;
}

inline constexpr std::array<uint8_t, 64> DOUBLED_BYTES = doubledBytes();

// Entry i holds 2 * i, as a 32-bit number.
constexpr std::array<uint32_t, 64> doubledPlaces() {
  std::array<uint32_t, 64> places{};
  for (uint32_t i = 0; i < 64; ++i) places[i] = 2 * i;
  return places;
}

inline constexpr std::array<uint32_t, 64> DOUBLED_PLACES = doubledPlaces();

// A word of at most SPARSE_BITS set bits is gathered bit by bit in a fixed run of steps, with
// no branch on the bits: most words of ordinary lines hold about seven field ends, and a table
// step costs more than a bit's. Up to SPARSE_BITS entries are written.
constexpr int SPARSE_BITS = 8;

inline uint32_t* gatherSparsePlaces(uint64_t bits, uint64_t marks, uint32_t base, uint32_t* out) {
  const int count = std::popcount(bits);
  for (int i = 0; i < SPARSE_BITS; ++i) {
    const auto at = static_cast<unsigned>(std::countr_zero(bits)) % 64;  // past the bits: any
    out[i] = base + 2 * at + static_cast<uint32_t>((marks >> at) & 1);
    bits &= bits - 1;
  }
  return out + count;
}

// Any processor: a bit at a time.
struct PlainMasks {
  static uint64_t quoteStretches(uint64_t quotes) { return prefixXorByShifts(quotes); }

  static uint32_t* gatherPlaces(uint64_t bits, uint64_t marks, uint32_t base, uint32_t* out) {
    if (std::popcount(bits) <= SPARSE_BITS) return gatherSparsePlaces(bits, marks, base, out);
    for (; bits != 0; bits &= bits - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(bits));
      *out++ = base + 2 * at + static_cast<uint32_t>((marks >> at) & 1);
    }
    return out;
  }
  static uint32_t* gatherUnmarkedPlaces(uint64_t bits, uint32_t base, uint32_t* out) {
    return gatherPlaces(bits, 0, base, out);
  }
};

#if defined(__x86_64__)

// AVX2: the carry-less multiply by all ones for the prefix-XOR; the places a byte of the mask at
// a time, with no branch on how many bits are set: each byte's doubled places are widened from a
// table of 256 (DOUBLED_BYTE_PLACES) into eight lanes. Then each marked place is raised by one.
// Choosing between bit by bit and the table for each word failed for every other word of ragged
// lines, which hold about eight field ends a word: the table alone takes a tenth less time there.
struct Avx2Masks {
  [[gnu::target(KELVO_AVX2_TARGET)]] static uint64_t quoteStretches(uint64_t quotes) {
    const __m128i product =
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<int64_t>(quotes)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
  }

  [[gnu::target(KELVO_AVX2_TARGET)]] static uint32_t* gatherPlaces(uint64_t bits, uint64_t marks,
                                                                   uint32_t base, uint32_t* out) {
    uint64_t marked = marks & bits;
    // The entry of the lowest marked bit: one past the places once no mark is left, an entry
    // that the next word's places overwrite, or one of the slack.
    const auto raiseLowest = [&] {
      out[std::popcount(bits & ((marked & (~marked + 1)) - 1))] += 1;
      marked &= marked - 1;
    };
    uint32_t* const end = gatherUnmarkedPlaces(bits, base, out);
    // A word holds a mark for each field that a closing quote ends, most often two or fewer:
    // two steps without a branch, then a loop for the rest.
    raiseLowest();
    raiseLowest();
    while (marked != 0) raiseLowest();
    return end;
  }

  [[gnu::target(KELVO_AVX2_TARGET)]] static uint32_t* gatherUnmarkedPlaces(uint64_t bits,
                                                                           uint32_t base,
                                                                           uint32_t* out) {
    const __m256i wordBase = _mm256_set1_epi32(static_cast<int>(base));
    for (int byte = 0; byte < 8; ++byte) {
      // The byte rotated down rather than shifted: a rotate into another register (rorx) where
      // the shift needed a copy first, 4 instructions fewer a word.
      const auto set = static_cast<uint8_t>(std::rotr(bits, 8 * byte));
      const __m256i places = _mm256_cvtepu8_epi32(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(DOUBLED_BYTE_PLACES.place[set])));
      // The byte's base: the word's, a multiple of 128, plus 16 for each byte before it, all
      // above the doubled places within the byte.
      const __m256i byteBase = _mm256_or_si256(wordBase, _mm256_set1_epi32(16 * byte));
      // Each byte's place in `out` counts the bits below it afresh: adding up the bytes' counts
      // made a chain of eight additions a word, each waiting for a count.
      const uint64_t below = bits & ((uint64_t{1} << (8 * byte)) - 1);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::popcount(below)),
                          _mm256_or_si256(places, byteBase));
    }
    return out + std::popcount(bits);
  }
};

KELVO_AVX512_WARNINGS_OFF

// AVX-512 without VBMI2: the marked doubled places of 16 bits at a time compressed into 32-bit
// lanes (vpcompressd), four times a word. The quarters' places come from DOUBLED_PLACES, with
// the word's base (a multiple of 128, above them) set in: made from a broadcast each, they kept
// the shuffle port busier (typical lines' search a tenth slower).
struct Avx512DwordMasks {
  [[gnu::target(KELVO_AVX512_TARGET)]] static uint64_t quoteStretches(uint64_t quotes) {
    return Avx2Masks::quoteStretches(quotes);
  }

  [[gnu::target(KELVO_AVX512_TARGET)]] static uint32_t* gatherPlaces(uint64_t bits, uint64_t marks,
                                                                     uint32_t base, uint32_t* out) {
    const __m512i wordBase = _mm512_set1_epi32(static_cast<int>(base));
    const __m512i one = _mm512_set1_epi32(1);
    for (size_t quarter = 0; quarter < 4; ++quarter) {
      const auto set = static_cast<__mmask16>(bits >> (16 * quarter));
      const auto marked = static_cast<__mmask16>(marks >> (16 * quarter));
      const __m512i places =
          _mm512_or_si512(wordBase, _mm512_loadu_si512(DOUBLED_PLACES.data() + 16 * quarter));
      const __m512i raised = _mm512_mask_add_epi32(places, marked, places, one);
      _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(set, raised));
      out += std::popcount(static_cast<uint16_t>(set));
    }
    return out;
  }

  [[gnu::target(KELVO_AVX512_TARGET)]] static uint32_t* gatherUnmarkedPlaces(uint64_t bits,
                                                                             uint32_t base,
                                                                             uint32_t* out) {
    return gatherPlaces(bits, 0, base, out);
  }
};

// AVX-512 with VBMI2: the marked doubled places of the set bits compressed (vpcompressb) into
// bytes at once, widened into registers of 16 lanes.
struct Avx512Masks {
  [[gnu::target(KELVO_AVX512_VBMI2_TARGET)]] static uint64_t quoteStretches(uint64_t quotes) {
    return Avx2Masks::quoteStretches(quotes);
  }

  [[gnu::target(KELVO_AVX512_VBMI2_TARGET)]] static uint32_t* gatherPlaces(uint64_t bits,
                                                                           uint64_t marks,
                                                                           uint32_t base,
                                                                           uint32_t* out) {
    const __m512i twice = _mm512_loadu_si512(DOUBLED_BYTES.data());
    const __m512i marked = _mm512_mask_add_epi8(twice, marks, twice, _mm512_set1_epi8(1));
    const __m512i packed = _mm512_maskz_compress_epi8(bits, marked);
    const __m512i wordBase = _mm512_set1_epi32(static_cast<int>(base));
    const int count = std::popcount(bits);
    // The first 24 lanes are always written: the words of wide lines hold about 16 field ends,
    // and a branch on more than 16 failed for every other word of them (a tenth of the time of
    // wide lines with quoted fields). More than 24 is rare.
    _mm512_storeu_si512(out, widened<0>(packed, wordBase));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                        _mm256_or_si256(_mm256_cvtepu8_epi32(_mm512_extracti32x4_epi32(packed, 1)),
                                        _mm512_castsi512_si256(wordBase)));
    if (count > 24) {
      _mm512_storeu_si512(out + 16, widened<1>(packed, wordBase));
      _mm512_storeu_si512(out + 32, widened<2>(packed, wordBase));
      _mm512_storeu_si512(out + 48, widened<3>(packed, wordBase));
    }
    return out + count;
  }

  [[gnu::target(KELVO_AVX512_VBMI2_TARGET)]] static uint32_t* gatherUnmarkedPlaces(uint64_t bits,
                                                                                   uint32_t base,
                                                                                   uint32_t* out) {
    return gatherPlaces(bits, 0, base, out);
  }

 private:
  // Bytes 16 * QUARTER to 16 * QUARTER + 15 of `bytes`, widened into 32-bit lanes, plus `base`
  // (a multiple of 128, above the doubled places within a word).
  template <int QUARTER>
  [[gnu::target(KELVO_AVX512_VBMI2_TARGET)]] static __m512i widened(__m512i bytes, __m512i base) {
    return _mm512_or_si512(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, QUARTER)), base);
  }
};

KELVO_AVX512_WARNINGS_ON

#elif defined(__aarch64__)

// NEON: the prefix-XOR by shifts (the polynomial multiply of 64-bit numbers is an optional
// extension that some arm64 processors lack); a sparse word bit by bit, any other a byte of the
// mask at a time: each byte picks the places of its set bits from BYTE_PLACES, and a table lookup
// takes the doubled places with their marks.
struct NeonMasks {
  static uint64_t quoteStretches(uint64_t quotes) { return prefixXorByShifts(quotes); }

  static uint32_t* gatherPlaces(uint64_t bits, uint64_t marks, uint32_t base, uint32_t* out) {
    if (std::popcount(bits) <= SPARSE_BITS) return gatherSparsePlaces(bits, marks, base, out);
    const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint32x4_t wordBase = vdupq_n_u32(base);
    for (size_t quarter = 0; quarter < 4; ++quarter) {
      // Byte i of the quarter: 2 * i plus its mark (a set mark byte is all ones: subtracted).
      const auto markBytes = static_cast<uint16_t>(marks >> (16 * quarter));
      const uint8x16_t spread = vcombine_u8(vdup_n_u8(static_cast<uint8_t>(markBytes)),
                                            vdup_n_u8(static_cast<uint8_t>(markBytes >> 8)));
      const uint8x16_t doubled =
          vsubq_u8(vld1q_u8(DOUBLED_BYTES.data() + 16 * quarter), vtstq_u8(spread, bit));
      const uint8x8_t halves[2] = {vget_low_u8(doubled), vget_high_u8(doubled)};
      for (size_t half = 0; half < 2; ++half) {
        const auto byte = static_cast<uint8_t>(bits >> (16 * quarter + 8 * half));
        const uint16x8_t taken = vmovl_u8(vtbl1_u8(halves[half], vld1_u8(BYTE_PLACES.place[byte])));
        vst1q_u32(out, vaddq_u32(vmovl_u16(vget_low_u16(taken)), wordBase));
        vst1q_u32(out + 4, vaddq_u32(vmovl_high_u16(taken), wordBase));
        out += std::popcount(byte);
      }
    }
    return out;
  }
  static uint32_t* gatherUnmarkedPlaces(uint64_t bits, uint32_t base, uint32_t* out) {
    return gatherPlaces(bits, 0, base, out);
  }
};

#endif

}  // namespace kelvo
