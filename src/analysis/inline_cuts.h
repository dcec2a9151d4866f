// The cuts the record loops take inline, as a policy (a class with static members):
// - cut(line, cut, held): cuts a whole line at a one-byte delimiter into `cut` as the field
//   splitter does, and sets `held` to the bytes its fields hold; false, with nothing changed,
//   for a line it does not take;
// - gatherBits(bits, base, out): writes the places of the set bits of `bits` (the mask word
//   starting at `base`) from `out` on and returns the end of them, for cutAtDelimiters;
// - FOLD_FIELDS: records of up to this many fields are folded in one step (foldShortRecord).
// PlainCuts takes no line and gathers bit by bit. Avx512Cuts needs AVX-512 VBMI2: the loops are
// compiled once more for the processors that have it (VectorTarget::inlinesAvx512Cuts), so that
// they take its cuts without a call (a call per record cost more than it saved). Its cuts have
// no loop and no branch on a line's fields or mask words: lines vary in both, and a loop over
// either mispredicts its exit on most of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/classified_text.h"
#include "analysis/field_cut.h"
#include "analysis/field_length_table.h"
#include "analysis/paired_quotes.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "analysis/avx512_code.h"
#endif

namespace kelvo {

struct PlainCuts {
  static constexpr int32_t FOLD_FIELDS = SHORT_FOLD_FIELDS;
  static bool cut(const ClassifiedText& /*line*/, FieldCut& /*cut*/, int64_t& /*held*/) {
    return false;
  }
  static uint32_t* gatherBits(uint64_t bits, uint32_t base, uint32_t* out) {
    for (; bits != 0; bits &= bits - 1) {
      *out++ = base + static_cast<uint32_t>(std::countr_zero(bits));
    }
    return out;
  }
};

#if defined(__x86_64__)

KELVO_AVX512_WARNINGS_OFF

// cut takes the lines that lie within WINDOW_WORDS mask words and have fewer than
// SHORT_LINE_LENGTHS fields:
// - up to 56 bytes without double quotes: the places of the delimiters and of the line's end are
//   compressed (vpcompressb) from one 64-bit window into the low lanes of a register at once,
//   and the gaps between neighbouring lanes are the field lengths;
// - any other at a delimiter other than the double quote, whose quotes pair up: all the words
//   are paired (paired_quotes.h), those past the line's end as empty.
// The mask words from the one of the line's start are read up to WINDOW_WORDS - 1 past it, or
// the one after the word of its end if that lies further (classifyInto keeps them).
struct Avx512Cuts {
  static constexpr size_t WINDOW_WORDS = 3;
  static constexpr auto FOLD_FIELDS = static_cast<int32_t>(SHORT_LINE_LENGTHS);

  [[gnu::target(KELVO_AVX512_TARGET)]] static bool cut(const ClassifiedText& line, FieldCut& cut,
                                                       int64_t& held) {
    constexpr size_t LONGEST = 64 - 8;  // 64 bits read from the mask's byte of the line's start
    const size_t bytes = line.end - line.begin;
    if (bytes <= LONGEST) {
      const uint64_t quotes = windowBits(line.quotes, line.begin, bytes);
      if (quotes == 0) {
        return cutWindow(line, windowBits(line.delimiters, line.begin, bytes), cut, held);
      }
    }
    return cutPaired(line, cut, held);
  }

  // The places of a mask word's set bits, compressed (vpcompressb) into bytes and widened into
  // four registers of 16 lanes, written whole: up to GATHER_SLACK entries past the last place.
  [[gnu::target(KELVO_AVX512_TARGET)]] static uint32_t* gatherBits(uint64_t bits, uint32_t base,
                                                                   uint32_t* out) {
    const __m512i packed = _mm512_maskz_compress_epi8(bits, bytePlaces());
    const __m512i wordBase = _mm512_set1_epi32(static_cast<int>(base));
    _mm512_storeu_si512(out, widened<0>(packed, wordBase));
    _mm512_storeu_si512(out + 16, widened<1>(packed, wordBase));
    _mm512_storeu_si512(out + 32, widened<2>(packed, wordBase));
    _mm512_storeu_si512(out + 48, widened<3>(packed, wordBase));
    return out + _mm_popcnt_u64(bits);
  }

 private:
  // Bytes 16 * QUARTER to 16 * QUARTER + 15 of `bytes`, widened into 32-bit lanes, plus `base`
  // (a multiple of 64, above the bytes' places within a word).
  template <int QUARTER>
  [[gnu::target(KELVO_AVX512_TARGET)]] static __m512i widened(__m512i bytes, __m512i base) {
    return _mm512_or_si512(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, QUARTER)), base);
  }

  // Byte i holds i.
  [[gnu::target(KELVO_AVX512_TARGET)]] static __m512i bytePlaces() {
    return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46,
                           45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28,
                           27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10,
                           9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  }

  // The `bytes` bits of `mask` from place `begin`.
  [[gnu::target(KELVO_AVX512_TARGET)]] static uint64_t windowBits(const uint64_t* mask,
                                                                  size_t begin, size_t bytes) {
    uint64_t bits = 0;
    std::memcpy(&bits, reinterpret_cast<const char*>(mask) + begin / 8, sizeof bits);
    return _bzhi_u64(bits >> (begin % 8), static_cast<unsigned>(bytes));
  }

  // A line of up to 56 bytes without quotes, with its delimiter bits.
  [[gnu::target(KELVO_AVX512_TARGET)]] static bool cutWindow(const ClassifiedText& line,
                                                             uint64_t bits, FieldCut& cut,
                                                             int64_t& held) {
    constexpr int LANES = SHORT_LINE_LENGTHS;
    const size_t bytes = line.end - line.begin;
    const auto delimiters = static_cast<int32_t>(_mm_popcnt_u64(bits));
    if (delimiters >= LANES) return false;
    // The places of the delimiters, then of the line's end: each ends a field.
    const __m512i ends = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(
        _mm512_maskz_compress_epi8(bits | (uint64_t{1} << bytes), bytePlaces())));
    // A field runs from the end before it (-1 for the first) to its own.
    const auto starts =
        reinterpret_cast<__v16si>(_mm512_alignr_epi32(ends, _mm512_set1_epi32(-1), LANES - 1));
    const auto lengths = reinterpret_cast<__m512i>(reinterpret_cast<__v16si>(ends) - starts - 1);
    // A delimiter that closes the line opens no field after it; an empty line is one field.
    const auto closed = static_cast<int32_t>(((bits << 1) >> bytes) & 1);
    const int32_t count = delimiters + 1 - closed;
    takeLaneLengths(cut, lengths, static_cast<unsigned>(count));
    held = static_cast<int64_t>(bytes) - delimiters;
    return true;
  }

  // Any other line within the window: its words paired, a fixed number of them.
  [[gnu::target(KELVO_AVX512_TARGET)]] static bool cutPaired(const ClassifiedText& line,
                                                             FieldCut& cut, int64_t& held) {
    if (line.end == line.begin || line.end > 64 * (line.begin / 64 + WINDOW_WORDS) ||
        line.delimiter[0] == '"') {
      return false;
    }
    PairedLanes lanes = startPairedLanes(line);
    QuotePairing pairing(line);
    for (size_t word = 0; word < WINDOW_WORDS; ++word) addWordPlaces(lanes, pairing);
    // The last field takes a lane too.
    if (lanes.count >= PairedLanes::LANES || !pairing.paired()) return false;
    takePairedGaps(line, lanes, cut, held);
    return true;
  }
};

KELVO_AVX512_WARNINGS_ON

// A record loop compiled for the processors Avx512Cuts runs on. The cut can only be
// inlined into a function compiled for them, not into the splitter's inline code on the way, so
// the loop's own inline code is flattened into it; GCC must not clone the function (a clone
// left the cut a call).
#if defined(__clang__)
#define KELVO_AVX512_CUTS_LOOP [[gnu::target(KELVO_AVX512_TARGET), gnu::flatten]]
#else
#define KELVO_AVX512_CUTS_LOOP [[gnu::target(KELVO_AVX512_TARGET), gnu::flatten, gnu::noclone]]
#endif

#endif

}  // namespace kelvo
