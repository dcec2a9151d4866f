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
#include <cstring>

#include "analysis/vector_code.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace kelvo {

// Entries past the end of its places that a gathering may write: a word's 64 at once.
constexpr size_t GATHER_SLACK = 64;

// The prefix-XOR by shifts, for processors without a carry-less multiply.
constexpr uint64_t prefixXorByShifts(uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// A byte's set bits: their places 0 to 7, lowest first, then zeros.
struct BytePlaces {
  alignas(8) uint8_t place[256][8];
};

constexpr BytePlaces bytePlaces() {
  BytePlaces table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned taken = 0;
    for (uint8_t bit = 0; bit < 8; ++bit) {
      if ((byte >> bit) & 1) table.place[byte][taken++] = bit;
    }
  }
  return table;
}

inline constexpr BytePlaces BYTE_PLACES = bytePlaces();

// Byte i holds 2 * i: a place within its word, doubled.
constexpr std::array<uint8_t, 64> doubledBytes() {
  std::array<uint8_t, 64> bytes{};
  for (uint8_t i = 0; i < 64; ++i) bytes[i] = static_cast<uint8_t>(2 * i);
  return bytes;
}

inline constexpr std::array<uint8_t, 64> DOUBLED_BYTES = doubledBytes();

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
};

#if defined(__x86_64__)

// AVX2: the carry-less multiply by all ones for the prefix-XOR; a sparse word bit by bit, any
// other a byte of the mask at a time: each byte picks the places of its set bits from a table of
// 256 (BYTE_PLACES), and a byte shuffle takes the doubled places with their marks.
struct Avx2Masks {
  [[gnu::target(KELVO_AVX2_TARGET)]] static uint64_t quoteStretches(uint64_t quotes) {
    const __m128i product =
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<int64_t>(quotes)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
  }

  [[gnu::target(KELVO_AVX2_TARGET)]] static uint32_t* gatherPlaces(uint64_t bits, uint64_t marks,
                                                                   uint32_t base, uint32_t* out) {
    if (std::popcount(bits) <= SPARSE_BITS) return gatherSparsePlaces(bits, marks, base, out);
    alignas(32) uint8_t doubled[64];
    markedDoubles(marks, doubled);
    const __m256i wordBase = _mm256_set1_epi32(static_cast<int>(base));
    // Two bytes of the mask at a time: the places of the second byte's bits point 8 further.
    const __m128i secondByte = _mm_set_epi64x(0x0808080808080808, 0);
    for (size_t pair = 0; pair < 4; ++pair) {
      const auto low = static_cast<uint8_t>(bits >> (16 * pair));
      const auto high = static_cast<uint8_t>(bits >> (16 * pair + 8));
      const __m128i places =
          _mm_or_si128(_mm_set_epi64x(placesOf(high), placesOf(low)), secondByte);
      const __m128i taken = _mm_shuffle_epi8(
          _mm_load_si128(reinterpret_cast<const __m128i*>(doubled + 16 * pair)), places);
      // The word's base is a multiple of 128, above the doubled places within the word.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_or_si256(_mm256_cvtepu8_epi32(taken), wordBase));
      out += std::popcount(low);
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(out),
          _mm256_or_si256(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(taken, taken)), wordBase));
      out += std::popcount(high);
    }
    return out;
  }

 private:
  static int64_t placesOf(uint8_t byte) {
    int64_t places;
    std::memcpy(&places, BYTE_PLACES.place[byte], sizeof places);
    return places;
  }

  // Byte i of `doubled` becomes 2 * i plus bit i of `marks`.
  [[gnu::target(KELVO_AVX2_TARGET)]] static void markedDoubles(uint64_t marks, uint8_t* doubled) {
    // Each byte gets the mask byte that holds its bit, then keeps that bit alone.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                            2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201));
    for (size_t half = 0; half < 2; ++half) {
      const __m256i word = _mm256_set1_epi32(static_cast<int>(marks >> (32 * half)));
      const __m256i set =
          _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, spread), bit), bit);
      const __m256i twice =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(DOUBLED_BYTES.data() + 32 * half));
      // 2 * i is even: the mark is its lowest bit.
      _mm256_store_si256(reinterpret_cast<__m256i*>(doubled + 32 * half),
                         _mm256_or_si256(twice, _mm256_and_si256(set, _mm256_set1_epi8(1))));
    }
  }
};

KELVO_AVX512_WARNINGS_OFF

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
    // The lanes past the places are written only as far as a register of 16 reaches: the words
    // of ordinary lines hold fewer than 16 field ends, those of dense ones about 20.
    _mm512_storeu_si512(out, widened<0>(packed, wordBase));
    if (count > 16) {
      _mm512_storeu_si512(out + 16, widened<1>(packed, wordBase));
      if (count > 32) {
        _mm512_storeu_si512(out + 32, widened<2>(packed, wordBase));
        _mm512_storeu_si512(out + 48, widened<3>(packed, wordBase));
      }
    }
    return out + count;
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
};

#endif

}  // namespace kelvo
