// The field ends of a classified buffer, found a mask word at a time for all its lines at once:
// the delimiters outside quoted stretches and the line ends, with the place of each in one array,
// so that a line's fields are the gaps between its run of places (field_cut.h).
//
// At a one-byte delimiter other than the double quote, the splitting rules come down to masks for
// a line whose quotes pair up at field edges: each opening quote starts a field (the line's start
// or after a delimiter outside the stretches) and each closing one is followed by such a
// delimiter or the line's end. Then every quote opens or closes a stretch, the quote stretches
// are the prefix-XOR of the quote mask, the delimiters outside them end the fields, and a quoted
// field loses its two quotes. A line whose quotes do not pair up so has a misfit bit, and the
// splitter takes it field by field by the rules.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/byte_classifier.h"

namespace kelvo {

struct FieldEnds {
  // One per mask word of the buffer, and one more, clear.
  struct Word {
    // The field ends: the delimiters outside the quote stretches, and every bit of lineEnds.
    uint64_t ends;
    // Where the pairing fails: an opening quote that starts no field (a line's first byte always
    // starts one, and is passed over), a closing quote followed by another byte, a line end within
    // a stretch.
    uint64_t misfits;
    uint32_t firstPlace;     // the index in `places` of the word's first field end
    uint32_t misfitsBefore;  // the misfit bits of the words before
  };
  std::vector<Word> words;
  uint32_t misfitCount = 0;  // in the whole buffer: most often none
  // Each field end's place, doubled, plus one when a closing quote stands just before it (the
  // field it ends was quoted). Entry 0 is room for a read before the first place; GATHER_SLACK
  // entries after the last may be read.
  std::vector<uint32_t> places;
};

// Whether lines at `delimiter` are cut from field ends: a delimiter of one byte, not the quote.
inline bool findsFieldEnds(std::string_view delimiter) {
  return delimiter.size() == 1 && delimiter[0] != '"';
}

// Finds the field ends of the first `words` mask words of `masks` into `out` (made larger when
// needed). The bit of the buffer's end must be set in lineEnds, so that the last line ends.
using FindFieldEnds = void (*)(const ByteMasks& masks, size_t words, FieldEnds& out);

// One for each kind of mask primitives (mask_ops.h), compiled for the processors they need.
void findFieldEndsPlain(const ByteMasks& masks, size_t words, FieldEnds& out);
#if defined(__x86_64__)
void findFieldEndsAvx2(const ByteMasks& masks, size_t words, FieldEnds& out);
void findFieldEndsAvx512Dword(const ByteMasks& masks, size_t words, FieldEnds& out);
void findFieldEndsAvx512(const ByteMasks& masks, size_t words, FieldEnds& out);
#elif defined(__aarch64__)
void findFieldEndsNeon(const ByteMasks& masks, size_t words, FieldEnds& out);
#endif

// Gathers the places (as in FieldEnds::places) of the bits of ends[0..words), word i counting
// from 128 * i, each raised by one where its bit in marks[i] is set, from `out` on; writes up to
// GATHER_SLACK entries past them. Lines cut by the rules (rule_ends.h) gather theirs so.
using GatherLinePlaces = void (*)(const uint64_t* ends, const uint64_t* marks, size_t words,
                                  uint32_t* out);

void gatherLinePlacesPlain(const uint64_t* ends, const uint64_t* marks, size_t words,
                           uint32_t* out);
#if defined(__x86_64__)
void gatherLinePlacesAvx2(const uint64_t* ends, const uint64_t* marks, size_t words, uint32_t* out);
void gatherLinePlacesAvx512Dword(const uint64_t* ends, const uint64_t* marks, size_t words,
                                 uint32_t* out);
void gatherLinePlacesAvx512(const uint64_t* ends, const uint64_t* marks, size_t words,
                            uint32_t* out);
#elif defined(__aarch64__)
void gatherLinePlacesNeon(const uint64_t* ends, const uint64_t* marks, size_t words, uint32_t* out);
#endif

// The field ends of one line classified alone into `masks` (`size` bytes, at `delimiter`), with
// the vector target in use: `out` when the line is cut from them, nullptr when it is not (the
// delimiter is not findsFieldEnds', or a CR, 00h or 1Ah stands in the line). Marks the line's end
// in lineEnds.
const FieldEnds* findLineFieldEnds(ByteMasks& masks, size_t size, std::string_view delimiter,
                                   FieldEnds& out);

// The index in `places` of the first field end at or after bit `at`.
inline uint32_t placeIndex(const FieldEnds::Word& word, size_t at) {
  const uint64_t below = (uint64_t{1} << (at % 64)) - 1;
  return word.firstPlace + static_cast<uint32_t>(std::popcount(word.ends & below));
}

// The misfit bits up to bit `at`, that one included.
inline uint32_t misfitsThrough(const FieldEnds::Word& word, size_t at) {
  const uint64_t upTo = (uint64_t{2} << (at % 64)) - 1;
  return word.misfitsBefore + static_cast<uint32_t>(std::popcount(word.misfits & upTo));
}

}  // namespace kelvo
