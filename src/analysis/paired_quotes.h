// The pairing of a line's double quotes, a mask word at a time, and the places of the field ends
// it gives: what the paired-quote cuts share (paired_quote_cut.h, inline_cuts.h). A line
// qualifies when its quotes pair up at field edges: each opening quote stands at a field start
// (the line's start or after a delimiter outside the pairs) and each closing one before such a
// delimiter or the line's end. Then the splitting rules come down to this: the delimiters
// outside the pairs end the fields, and a quoted field loses its two quotes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/classified_text.h"
#include "analysis/field_cut.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "analysis/avx512_code.h"
#endif

namespace kelvo {

// One mask word of the line, paired up.
struct PairedWord {
  uint64_t ends;        // the delimiters outside the quote stretches: each ends a field
  uint64_t afterClose;  // the bits just after a closing quote
};

// The pairing, walked a mask word at a time from the word of the line's start:
// - a quote at a field start (after any delimiter) is taken for an opening one, any other for
//   a closing one; the closing bits less the opening ones, subtracted as one number across the
//   words, set the bits from each opening quote to its closing one;
// - the line qualifies when those stretches start and end exactly at the quotes (so the quotes
//   alternate, opening first, and the last one closes) and a delimiter or the line's end
//   follows each closing quote.
// Words past the line's last one pair up as empty, so a fixed number of words may be walked.
class QuotePairing {
 public:
  explicit QuotePairing(const ClassifiedText& line)
      : line_(line),
        word_(line.begin / 64),
        last_((line.end - 1) / 64),
        inLine_(~uint64_t{0} << (line.begin % 64)),
        lastInLine_(line.end % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (line.end % 64)) - 1),
        afterDelimiter_(uint64_t{1} << (line.begin % 64)) {}  // the line's start opens a field

  bool more() const { return word_ <= last_; }
  // Twice the place of bit 0 of the word `next` pairs.
  uint32_t base() const { return static_cast<uint32_t>(word_ * 128); }

  PairedWord next() {
    // Chosen without a branch: how many words a line spans is anyone's guess.
    const uint64_t upToTheEnd = word_ < last_ ? ~uint64_t{0} : word_ == last_ ? lastInLine_ : 0;
    const uint64_t inLine = inLine_ & upToTheEnd;
    const uint64_t quotes = line_.quotes[word_] & inLine;
    const uint64_t delimiters = line_.delimiters[word_] & inLine;
    const uint64_t opening = quotes & ((delimiters << 1) | afterDelimiter_);
    const uint64_t closing = quotes ^ opening;
    const uint64_t difference = closing - opening;
    const uint64_t stretches = difference - borrow_;  // from each opening quote to its closing one
    borrow_ =
        static_cast<uint64_t>(closing < opening) | static_cast<uint64_t>(difference < borrow_);
    const uint64_t afterClose = (closing << 1) | afterClosing_;
    misfit_ |= (stretches ^ ((stretches << 1) | stretchCarry_) ^ quotes) |
               (afterClose & inLine & ~delimiters);
    // Bit 0 of each carry: bit 63 of this word, shifted into the next.
    afterDelimiter_ = delimiters >> 63;
    afterClosing_ = closing >> 63;
    stretchCarry_ = stretches >> 63;
    inLine_ = ~uint64_t{0};
    ++word_;
    return {delimiters & ~stretches, afterClose};
  }

  // After the last word: whether the line qualifies. A stretch still open at the line's end
  // (past a word's last bit, where no edge is seen) does not pair up either.
  bool paired() const { return (misfit_ | borrow_ | stretchCarry_) == 0; }

 private:
  const ClassifiedText& line_;
  size_t word_;
  const size_t last_;
  uint64_t inLine_;  // the bits of the word from the line's start on
  const uint64_t lastInLine_;
  uint64_t afterDelimiter_;
  uint64_t afterClosing_ = 0;
  uint64_t stretchCarry_ = 0;
  uint64_t borrow_ = 0;
  uint64_t misfit_ = 0;
};

// Each place of a field end is kept doubled, plus one when a closing quote stands just before
// it: the field it ends was quoted and loses its two quotes. The start stands for a delimiter
// just before the line, so that field 1 is a gap like the rest.
inline uint32_t startPlace(const ClassifiedText& line) {
  return static_cast<uint32_t>(2 * line.begin - 2);
}
inline uint32_t endPlace(const ClassifiedText& line) {
  return static_cast<uint32_t>(2 * line.end) +
         static_cast<uint32_t>(line.bytes[line.end - 1] == '"');
}

// The field after the last delimiter, unless that delimiter closes the line.
inline bool hasLastField(const ClassifiedText& line, uint32_t lastPlace, bool anyEnd) {
  return (lastPlace >> 1) + 1 != line.end || !anyEnd;
}

#if defined(__x86_64__)

KELVO_AVX512_WARNINGS_OFF

// The places of a line in one register: lanes 0 to count - 1 hold the field ends gathered so
// far, the lanes above them the start place.
struct PairedLanes {
  static constexpr unsigned LANES = 16;
  __m512i places;
  unsigned count = 0;  // may pass LANES: then the lanes hold the first LANES places only
};

[[gnu::target(KELVO_AVX512_TARGET)]] inline PairedLanes startPairedLanes(
    const ClassifiedText& line) {
  return {_mm512_set1_epi32(static_cast<int>(startPlace(line)))};
}

// Adds the field ends of the next word of `pairing` to `lanes`.
[[gnu::target(KELVO_AVX512_TARGET)]] inline void addWordPlaces(PairedLanes& lanes,
                                                               QuotePairing& pairing) {
  // Byte i holds 2 * i: a place within its word, doubled.
  const __m512i twice = _mm512_set_epi8(
      126, 124, 122, 120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 98, 96, 94, 92, 90, 88,
      86, 84, 82, 80, 78, 76, 74, 72, 70, 68, 66, 64, 62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42,
      40, 38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
  const auto base = static_cast<int>(pairing.base());
  const PairedWord word = pairing.next();
  const auto ends = static_cast<unsigned>(_mm_popcnt_u64(word.ends));
  const __m512i marked = _mm512_mask_add_epi8(twice, word.afterClose, twice, _mm512_set1_epi8(1));
  const __m128i packed = _mm512_castsi512_si128(_mm512_maskz_compress_epi8(word.ends, marked));
  // The word's base is a multiple of 128, above the doubled places within the word.
  const __m512i wordPlaces = _mm512_or_si512(_mm512_cvtepu8_epi32(packed), _mm512_set1_epi32(base));
  // Lanes count to count + ends - 1 (bzhi keeps every bit for an index of 32 or more).
  const auto taken =
      static_cast<__mmask16>(_bzhi_u32(~0U, lanes.count + ends) & ~_bzhi_u32(~0U, lanes.count));
  lanes.places = _mm512_mask_expand_epi32(lanes.places, taken, wordPlaces);
  lanes.count += ends;
}

// Writes lanes 0 to count - 1 of `lengths` (count at most 16) into `cut`, which has room for 16.
// All the lanes are written back, those past the fields as they were: the fold reads the lengths
// straight after, and a load is not forwarded from a masked store.
[[gnu::target(KELVO_AVX512_TARGET)]] inline void takeLaneLengths(FieldCut& cut, __m512i lengths,
                                                                 unsigned count) {
  const auto fields = static_cast<__mmask16>((1U << count) - 1);
  const __m512i before = _mm512_loadu_si512(cut.first);
  _mm512_storeu_si512(cut.first, _mm512_mask_mov_epi32(before, fields, lengths));
  cut.replaced += _mm512_reduce_add_epi32(_mm512_maskz_mov_epi32(fields, before));
  cut.next = cut.first + count;
}

// Cuts the line whose pairing gave `lanes` (paired, fewer than LANES field ends) into `cut` and
// sets `held` to the bytes its fields hold. `cut` has room for LANES lengths.
[[gnu::target(KELVO_AVX512_TARGET)]] inline void takePairedGaps(const ClassifiedText& line,
                                                                PairedLanes lanes, FieldCut& cut,
                                                                int64_t& held) {
  constexpr unsigned LANES = PairedLanes::LANES;
  const auto start = static_cast<int>(startPlace(line));
  // Lane count - 1 holds the last place, or (count 0) lane 15 the start place.
  const auto lastPlace =
      static_cast<uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_permutexvar_epi32(
          _mm512_set1_epi32(static_cast<int>(lanes.count) - 1), lanes.places))));
  if (hasLastField(line, lastPlace, lanes.count != 0)) {
    lanes.places = _mm512_mask_set1_epi32(lanes.places, static_cast<__mmask16>(1U << lanes.count),
                                          static_cast<int>(endPlace(line)));
    ++lanes.count;
  }
  // Each field's gap: from the place before it (the lane below, the start for lane 0), less its
  // quotes. Places count modulo 2^31 (the start stands for -1 for a line at the start of its
  // buffer).
  const auto to = reinterpret_cast<__v16si>(lanes.places);
  const auto from = reinterpret_cast<__v16si>(
      _mm512_alignr_epi32(lanes.places, _mm512_set1_epi32(start), LANES - 1));
  const auto gaps = reinterpret_cast<__m512i>((to >> 1) - (from >> 1) - 1 - 2 * (to & 1));
  takeLaneLengths(cut, gaps, lanes.count);
  held = _mm512_reduce_add_epi32(
      _mm512_maskz_mov_epi32(static_cast<__mmask16>((1U << lanes.count) - 1), gaps));
}

KELVO_AVX512_WARNINGS_ON

#endif

}  // namespace kelvo
