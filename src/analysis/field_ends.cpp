/*
 * Turns the classifier's masks of a one-line buffer into field ends: per 64-byte word, the bits
 * where fields end, the bits breaking the quote rules (misfits), and a packed list of places, each
 * a byte position doubled, plus one after a closing quote. findLineFieldEnds checks the buffer
 * fits, marks its end and calls the search currentVectorTarget picked; findFieldEndsWith sizes the
 * output and takes a quote-free loop when it can.
 */
#include "analysis/field_ends.h"

#include <bit>

#include "analysis/classified_text.h"
#include "analysis/mask_ops.h"
#include "analysis/vector_target.h"

namespace kelvo {

namespace {

// The search, over the mask primitives of Masks. Per word it has no branch but the rare one for
// a line end within a quote stretch: the cost of a word does not depend on its fields or quotes.
template <class Masks>
[[gnu::always_inline]] inline void findQuotedFieldEnds(const ByteMasks& masks, size_t words,
                                                       FieldEnds& out) {
  const uint64_t* const __restrict lineEnds = masks.lineEnds.data();
  const uint64_t* const __restrict quotes = masks.quotes.data();
  const uint64_t* const __restrict delimiters = masks.delimiters.data();
  FieldEnds::Word* const __restrict found = out.words.data();
  // places[0] is left free, so a cut reading the place before a line's first place stays inside
  // the vector.
  uint32_t* const first = out.places.data() + 1;
  uint32_t* __restrict place = first;
  uint64_t inside = 0;        // all ones when a quote stretch runs on into the word
  uint64_t afterEnd = 1;      // bit 0: the word's first byte follows a field end
  uint64_t afterClosing = 0;  // bit 0: the word's first byte follows a closing quote
  uint32_t misfitsBefore = 0;
  for (size_t word = 0; word < words; ++word) {
    const uint64_t lineEnd = lineEnds[word];
    const uint64_t quote = quotes[word];
    uint64_t stretches = Masks::quoteStretches(quote) ^ inside;
    // A line end within a stretch ends it: the line does not pair up, and the next line starts
    // outside any stretch.
    uint64_t misfits = 0;
    for (uint64_t broken = lineEnd & stretches; broken != 0; broken = lineEnd & stretches) {
      // at is the lowest broken bit; flipping every bit from it upward closes the stretch there,
      // so later quotes pair up afresh and the loop stops once no line end lies in a stretch.
      const uint64_t at = broken & (~broken + 1);
      misfits |= at;
      stretches ^= ~(at - 1);
    }
    // All ones when bit 63 is in a stretch: (1 - 1) is 0, complemented all ones; otherwise (0 - 1)
    // is all ones, complemented 0.
    inside = ~((stretches >> 63) - 1);
    // Delimiters in a stretch are text; every line end stays a field end, even one that broke a
    // stretch.
    const uint64_t ends = (delimiters[word] & ~stretches) | lineEnd;
    const uint64_t opening = quote & stretches;
    const uint64_t closing = quote & ~stretches;
    // Bit i: byte i follows a closing quote, bit 0 taking the word before's carry.
    const uint64_t afterClose = (closing << 1) | afterClosing;
    // Misfits: an opening quote not at a field's first byte, or a closing quote not followed at
    // once by a field end.
    misfits |= (opening & ~((ends << 1) | afterEnd)) | (afterClose & ~ends);
    afterEnd = ends >> 63;
    afterClosing = closing >> 63;
    // The third member indexes this word's first place in out.places (the +1 skips slot 0); the
    // fourth counts misfits in earlier words, so two positions' counts give the misfits between
    // them.
    found[word] = {ends, misfits, static_cast<uint32_t>(place - first) + 1, misfitsBefore};
    misfitsBefore += static_cast<uint32_t>(std::popcount(misfits));
    // Field ends right after a closing quote get odd places; 128 * word is the word's first
    // position doubled.
    place = Masks::gatherPlaces(ends, afterClose, static_cast<uint32_t>(128 * word), place);
  }
  // One word past the last, with no ends, holds the totals of places and misfits for a lookup
  // there.
  found[words] = {0, 0, static_cast<uint32_t>(place - first) + 1, misfitsBefore};
  out.misfitCount = misfitsBefore;
}

// The same for a buffer without quotes: every delimiter and line end is a field end, and
// nothing misfits. Files of unquoted fields take about a third less time here.
template <class Masks>
[[gnu::always_inline]] inline void findPlainFieldEnds(const ByteMasks& masks, size_t words,
                                                      FieldEnds& out) {
  const uint64_t* const __restrict lineEnds = masks.lineEnds.data();
  const uint64_t* const __restrict delimiters = masks.delimiters.data();
  FieldEnds::Word* const __restrict found = out.words.data();
  uint32_t* const first = out.places.data() + 1;
  uint32_t* __restrict place = first;
  for (size_t word = 0; word < words; ++word) {
    const uint64_t ends = delimiters[word] | lineEnds[word];
    found[word] = {ends, 0, static_cast<uint32_t>(place - first) + 1, 0};
    place = Masks::gatherUnmarkedPlaces(ends, static_cast<uint32_t>(128 * word), place);
  }
  found[words] = {0, 0, static_cast<uint32_t>(place - first) + 1, 0};
  out.misfitCount = 0;
}

template <class Masks>
[[gnu::always_inline]] inline void findFieldEndsWith(const ByteMasks& masks, size_t words,
                                                     FieldEnds& out) {
  if (out.words.size() < words + 1) out.words.resize(words + 1);
  // At most 64 places a word, plus slot 0 and GATHER_SLACK entries past the last possible place.
  if (out.places.size() < 64 * words + 1 + GATHER_SLACK) {
    out.places.resize(64 * words + 1 + GATHER_SLACK);
  }
  uint64_t quotes = 0;
  // Any quote in any word sends the whole buffer to the quoted search.
  for (size_t word = 0; word < words; ++word) quotes |= masks.quotes[word];
  if (quotes == 0) {
    findPlainFieldEnds<Masks>(masks, words, out);
  } else {
    findQuotedFieldEnds<Masks>(masks, words, out);
  }
}

template <class Masks>
[[gnu::always_inline]] inline void gatherLinePlacesWith(const uint64_t* ends, const uint64_t* marks,
                                                        size_t words, uint32_t* out) {
  for (size_t word = 0; word < words; ++word) {
    // Each word's run of places starts where the word before stopped.
    out = Masks::gatherPlaces(ends[word], marks[word], static_cast<uint32_t>(128 * word), out);
  }
}

}  // namespace

void gatherLinePlacesPlain(const uint64_t* ends, const uint64_t* marks, size_t words,
                           uint32_t* out) {
  gatherLinePlacesWith<PlainMasks>(ends, marks, words, out);
}

void findFieldEndsPlain(const ByteMasks& masks, size_t words, FieldEnds& out) {
  findFieldEndsWith<PlainMasks>(masks, words, out);
}

#if defined(__x86_64__)
// Each copy instantiates the always-inline template in a function built for its instruction set,
// so the Masks primitives inline as those instructions.
[[gnu::target(KELVO_AVX2_TARGET)]] void findFieldEndsAvx2(const ByteMasks& masks, size_t words,
                                                          FieldEnds& out) {
  findFieldEndsWith<Avx2Masks>(masks, words, out);
}

[[gnu::target(KELVO_AVX2_TARGET)]] void gatherLinePlacesAvx2(const uint64_t* ends,
                                                             const uint64_t* marks, size_t words,
                                                             uint32_t* out) {
  gatherLinePlacesWith<Avx2Masks>(ends, marks, words, out);
}

[[gnu::target(KELVO_AVX512_TARGET)]] void findFieldEndsAvx512Dword(const ByteMasks& masks,
                                                                   size_t words, FieldEnds& out) {
  findFieldEndsWith<Avx512DwordMasks>(masks, words, out);
}

[[gnu::target(KELVO_AVX512_TARGET)]] void gatherLinePlacesAvx512Dword(const uint64_t* ends,
                                                                      const uint64_t* marks,
                                                                      size_t words, uint32_t* out) {
  gatherLinePlacesWith<Avx512DwordMasks>(ends, marks, words, out);
}

[[gnu::target(KELVO_AVX512_VBMI2_TARGET)]] void findFieldEndsAvx512(const ByteMasks& masks,
                                                                    size_t words, FieldEnds& out) {
  findFieldEndsWith<Avx512Masks>(masks, words, out);
}

[[gnu::target(KELVO_AVX512_VBMI2_TARGET)]] void gatherLinePlacesAvx512(const uint64_t* ends,
                                                                       const uint64_t* marks,
                                                                       size_t words,
                                                                       uint32_t* out) {
  gatherLinePlacesWith<Avx512Masks>(ends, marks, words, out);
}
#elif defined(__aarch64__)
void findFieldEndsNeon(const ByteMasks& masks, size_t words, FieldEnds& out) {
  findFieldEndsWith<NeonMasks>(masks, words, out);
}

void gatherLinePlacesNeon(const uint64_t* ends, const uint64_t* marks, size_t words,
                          uint32_t* out) {
  gatherLinePlacesWith<NeonMasks>(ends, marks, words, out);
}
#endif

const FieldEnds* findLineFieldEnds(ByteMasks& masks, size_t size, std::string_view delimiter,
                                   FieldEnds& out) {
  // The delimiter must suit findsFieldEnds and no line end (CR, 00h or 1Ah) may lie before size;
  // otherwise nullptr, masks untouched.
  if (!findsFieldEnds(delimiter) || anyBit(masks.lineEnds.data(), 0, size)) return nullptr;
  // The bit at size becomes the line's end and stays set in masks; classifyInto keeps that word
  // present and clear.
  masks.lineEnds[size / 64] |= uint64_t{1} << (size % 64);
  // With size 128, words 0 to 2 are searched and found gets four entries.
  currentVectorTarget().findFieldEnds(masks, size / 64 + 1, out);
  return &out;
}

}  // namespace kelvo
