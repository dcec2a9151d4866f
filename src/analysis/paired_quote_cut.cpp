#include "analysis/paired_quote_cut.h"

#include <bit>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>

#include "analysis/avx512_code.h"
#endif

namespace kelvo {

namespace {

constexpr char QUOTE = '"';

// One mask word of the line, paired up.
struct PairedWord {
  uint64_t ends;        // the delimiters outside the quote stretches: each ends a field
  uint64_t afterClose;  // the bits just after a closing quote
};

// The pairing of a line's quotes, walked a mask word at a time:
// - a quote at a field start (after any delimiter) is taken for an opening one, any other for
//   a closing one; the closing bits less the opening ones, subtracted as one number across the
//   words, set the bits from each opening quote to its closing one;
// - the line qualifies when those stretches start and end exactly at the quotes (so the quotes
//   alternate, opening first, and the last one closes) and a delimiter or the line's end
//   follows each closing quote.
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
    if (word_ == last_) inLine_ &= lastInLine_;
    const uint64_t quotes = line_.quotes[word_] & inLine_;
    const uint64_t delimiters = line_.delimiters[word_] & inLine_;
    const uint64_t opening = quotes & ((delimiters << 1) | afterDelimiter_);
    const uint64_t closing = quotes ^ opening;
    const uint64_t difference = closing - opening;
    const uint64_t stretches = difference - borrow_;  // from each opening quote to its closing one
    borrow_ =
        static_cast<uint64_t>(closing < opening) | static_cast<uint64_t>(difference < borrow_);
    const uint64_t afterClose = (closing << 1) | afterClosing_;
    misfit_ |= (stretches ^ ((stretches << 1) | stretchCarry_) ^ quotes) |
               (afterClose & inLine_ & ~delimiters);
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
  uint64_t inLine_;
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
uint32_t startPlace(const ClassifiedText& line) {
  return static_cast<uint32_t>(2 * line.begin - 2);
}
uint32_t endPlace(const ClassifiedText& line) {
  return static_cast<uint32_t>(2 * line.end) +
         static_cast<uint32_t>(line.bytes[line.end - 1] == QUOTE);
}

// The field after the last delimiter, unless that delimiter closes the line.
bool hasLastField(const ClassifiedText& line, uint32_t lastPlace, bool anyEnd) {
  return (lastPlace >> 1) + 1 != line.end || !anyEnd;
}

}  // namespace

bool cutPairedQuotesPlain(const ClassifiedText& line, FieldCut& cut, uint32_t* stops,
                          int64_t& held) {
  QuotePairing pairing(line);
  stops[0] = startPlace(line);
  uint32_t* stop = stops + 1;
  while (pairing.more()) {
    const uint32_t base = pairing.base();
    const PairedWord word = pairing.next();
    for (uint64_t bits = word.ends; bits != 0; bits &= bits - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(bits));
      *stop++ = base + 2 * at + static_cast<uint32_t>((word.afterClose >> at) & 1);
    }
  }
  if (!pairing.paired()) return false;
  const bool lastField = hasLastField(line, stop[-1], stop != stops + 1);
  *stop = endPlace(line);
  stop += static_cast<int>(lastField);
  const auto count = static_cast<int32_t>(stop - stops - 1);
  int32_t* const length = cut.first;
  int32_t replaced = 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Places count modulo 2^31 (the start stands for -1 for a line at the start of its buffer).
    const int32_t from = static_cast<int32_t>(stops[i]) >> 1;
    const auto to = static_cast<int32_t>(stops[i + 1]);
    replaced += length[i];
    length[i] = (to >> 1) - from - 1 - 2 * (to & 1);
    kept += length[i];
  }
  cut.replaced += replaced;
  cut.next = cut.first + count;
  held = kept;
  return true;
}

#if defined(__x86_64__)

KELVO_AVX512_WARNINGS_OFF

// The places of one register: lanes 0 to count - 1 hold the field ends gathered so far, the
// lanes above them the start place.
[[gnu::target(KELVO_AVX512_TARGET)]] bool cutPairedQuotesAvx512(const ClassifiedText& line,
                                                                FieldCut& cut, uint32_t* stops,
                                                                int64_t& held) {
  constexpr unsigned LANES = 16;
  // Byte i holds 2 * i: a place within its word, doubled.
  const __m512i twice = _mm512_set_epi8(
      126, 124, 122, 120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 98, 96, 94, 92, 90, 88,
      86, 84, 82, 80, 78, 76, 74, 72, 70, 68, 66, 64, 62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42,
      40, 38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
  const auto start = static_cast<int>(startPlace(line));
  __m512i places = _mm512_set1_epi32(start);
  unsigned count = 0;
  QuotePairing pairing(line);
  while (pairing.more()) {
    const auto base = static_cast<int>(pairing.base());
    const PairedWord word = pairing.next();
    const auto ends = static_cast<unsigned>(_mm_popcnt_u64(word.ends));
    // The last field takes a lane too.
    if (count + ends >= LANES) return cutPairedQuotesPlain(line, cut, stops, held);
    const __m512i marked = _mm512_mask_add_epi8(twice, word.afterClose, twice, _mm512_set1_epi8(1));
    const __m128i packed = _mm512_castsi512_si128(_mm512_maskz_compress_epi8(word.ends, marked));
    // The word's base is a multiple of 128, above the doubled places within the word.
    const __m512i wordPlaces =
        _mm512_or_si512(_mm512_cvtepu8_epi32(packed), _mm512_set1_epi32(base));
    const auto lanes = static_cast<__mmask16>(((1u << ends) - 1) << count);
    places = _mm512_mask_expand_epi32(places, lanes, wordPlaces);
    count += ends;
  }
  if (!pairing.paired()) return false;
  // Lane count - 1 holds the last place, or (count 0) lane 15 the start place.
  const auto lastPlace = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(
      _mm512_permutexvar_epi32(_mm512_set1_epi32(static_cast<int>(count) - 1), places))));
  if (hasLastField(line, lastPlace, count != 0)) {
    places = _mm512_mask_set1_epi32(places, static_cast<__mmask16>(1u << count),
                                    static_cast<int>(endPlace(line)));
    ++count;
  }
  // Each field's gap: from the place before it (the lane below, the start for lane 0), less its
  // quotes. Places count modulo 2^31, as in the plain cut.
  const auto to = reinterpret_cast<__v16si>(places);
  const auto from =
      reinterpret_cast<__v16si>(_mm512_alignr_epi32(places, _mm512_set1_epi32(start), LANES - 1));
  const auto gaps = reinterpret_cast<__m512i>((to >> 1) - (from >> 1) - 1 - 2 * (to & 1));
  const auto fields = static_cast<__mmask16>((1u << count) - 1);
  const __m512i replaced = _mm512_maskz_loadu_epi32(fields, cut.first);
  _mm512_mask_storeu_epi32(cut.first, fields, gaps);
  cut.replaced += _mm512_reduce_add_epi32(replaced);
  cut.next = cut.first + count;
  held = _mm512_reduce_add_epi32(_mm512_maskz_mov_epi32(fields, gaps));
  return true;
}

KELVO_AVX512_WARNINGS_ON

#endif

}  // namespace kelvo
