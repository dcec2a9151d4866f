// A line whose quotes do not pair up at field edges, cut by the splitting rules from its quotes
// instead of a field at a time. Only a quote at a field's start opens a quoted field: at the
// line's start, after a delimiter outside quoted fields, or two bytes after a closing quote; any
// other quote is an ordinary byte. The next quote closes the field, and the byte after it ends
// the field whatever that byte is. So the masks of the line's quotes and delimiters give every
// field end: the delimiters outside quoted fields, the byte after each closing quote and the
// line end.
// Exports often hold such lines: doubled quotes in a quoted text ("a ""b"" c") and quotes inside
// an unquoted field (12" disk).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "analysis/classified_text.h"
#include "analysis/field_cut.h"
#include "analysis/vector_target.h"
#include "base/limits.h"

namespace kelvo {

namespace detail {

// The mask words a line of up to MAX_LINE bytes spans, its line end's included.
constexpr size_t LINE_WORDS = MAX_LINE / 64 + 2;

// A line's field ends by the rules, a word per mask word of the line from the word of its start.
struct RuleEnds {
  // The delimiters outside quoted fields, the byte after each closing quote, and the line end
  // unless a field end just before it closes the line.
  uint64_t ends[LINE_WORDS];
  uint64_t afterClosing[LINE_WORDS];  // the byte after each closing quote
};

// Finds the field ends of `line`, of `words` mask words, into `out` and returns their count; 0
// when a quoted field has no closing quote.
//
// A word's openings follow from the words before it and its own bits below theirs, so they are
// found with masks and no branch per quoted field (visited field by field, the loop's two exits
// cost about three mispredictions a line of doubled quotes). From a guess, the openings are found
// again until they stand: each round settles at least the next bit, and most words stand at the
// first.
//   - The closing quote of each opening is the next quote: a carry run through the non-quotes
//     from the byte after it stops there.
//   - Closings less openings set the bytes from each opening to its closing.
//   - Quotes that start a field open: at the line start, after a delimiter outside quoted
//     fields, and two bytes after a closing quote.
inline int32_t findRuleEnds(const ClassifiedText& line, size_t words, RuleEnds& out) {
  const size_t first = line.begin / 64;
  uint64_t openIn = 0;          // bit 0: a quoted field runs on from the word before
  uint64_t outsideBefore = 0;   // the delimiters outside quoted fields of the word before
  uint64_t closingsBefore = 0;  // and its closing quotes
  uint64_t endsBefore = 0;      // the field ends of the word before the last one walked
  uint64_t endsLast = 0;        // and of that one
  int32_t count = 0;
  for (size_t i = 0; i < words; ++i) {
    const size_t word = first + i;
    uint64_t within = ~uint64_t{0};
    if (i == 0) within &= ~uint64_t{0} << (line.begin % 64);
    if (i + 1 == words) within &= (uint64_t{1} << (line.end % 64)) - 1;
    const uint64_t delimiters = line.delimiters[word] & within;
    const uint64_t quotes = line.quotes[word] & within;
    const uint64_t startsIn = (i == 0 ? uint64_t{1} << (line.begin % 64) : 0) |
                              (outsideBefore >> 63) | (closingsBefore >> 62);
    uint64_t openings = quotes & (startsIn | (delimiters << 1));
    uint64_t closings = 0;
    uint64_t outside = 0;
    bool carry = false;
    for (;;) {
      const uint64_t run = ~quotes + ((openings << 1) | openIn);
      carry = run < ~quotes;
      closings = run & quotes;
      outside = delimiters & ~(closings - openings - openIn);
      const uint64_t settled = quotes & (startsIn | (outside << 1) | (closings << 2));
      if (settled == openings) break;
      openings = settled;
    }
    // A quoted field runs on when its run through the non-quotes carries out of the word or
    // its opening is the word's last byte.
    openIn = static_cast<uint64_t>(carry) | (openings >> 63);
    const uint64_t after = (closings << 1) | (closingsBefore >> 63);
    outsideBefore = outside;
    closingsBefore = closings;
    endsBefore = endsLast;
    endsLast = outside | after;
    out.ends[i] = endsLast;
    out.afterClosing[i] = after;
    count += std::popcount(endsLast);
  }
  if (openIn != 0) return 0;
  // A field end just before the line end closes the line: no field follows it. A closing quote
  // just before it has made the line end a field end already. The byte before the line end
  // lies in the last word walked or, at a word's start, in the one before (of an empty line,
  // neither holds a bit: its line end is a field end).
  const size_t endBit = line.end % 64;
  const uint64_t closed = (endBit == 0 ? endsBefore >> 63 : endsLast >> (endBit - 1)) & 1;
  const uint64_t added = ((closed ^ 1) << endBit) & ~endsLast;
  out.ends[words - 1] = endsLast | added;
  return count + (added != 0 ? 1 : 0);
}

}  // namespace detail

// Lines of up to this many fields cut by the rules are cut bit by bit: their few field ends
// cost less so than gathered, which costs the same for each mask word (lines of six fields over
// two or three words took 13 to 20 % more time in lanes, lines of 12 to 14 fields 5 to 7 % less).
constexpr int32_t BIT_CUT_FIELDS = 8;

// Cuts `line` into `cut` by the rules when it has from `fewest` to `most` fields, in vectors of W
// lanes, and adds to `heldChange` what the held bytes change by. Returns its field count, or 0 with
// nothing changed: a count outside those bounds, or a quoted field without a closing quote (the
// walk field by field raises that failure where the rules do). The line lies at a one-byte
// delimiter other than the double quote, its masks mark its own bytes exactly (it has field ends:
// ClassifiedText::fieldEnds), `cut` has cutRoom entries, and `places` is scratch with an entry
// before it and GATHER_SLACK past as many as `cut` (RecordFields::rulePlaces). Inline, so that each
// copy of the record loops has its own, compiled for its processors.
template <int32_t W>
inline int32_t cutAtRuleEnds(const ClassifiedText& line, int32_t fewest, int32_t most,
                             FieldCut& cut, uint32_t* places, int64_t& heldChange) {
  const size_t first = line.begin / 64;
  const size_t words = line.end / 64 - first + 1;
  if (words > detail::LINE_WORDS) return 0;
  detail::RuleEnds found;  // NOLINT(cppcoreguidelines-pro-type-member-init): written as used
  const int32_t count = detail::findRuleEnds(line, words, found);
  if (count == 0 || count < fewest || count > most) return 0;
  if (count > BIT_CUT_FIELDS) {
    // The places gathered as the search gathers a buffer's, and cut in vector lanes
    // (field_cut.h): bit by bit, each word's last field mispredicted its loop's exit.
    currentVectorTarget().gatherLinePlaces(found.ends, found.afterClosing, words, places);
    heldChange +=
        cutPlaces<W>(cut, places, static_cast<int32_t>(2 * (line.begin - 64 * first)) - 2, count);
    return count;
  }
  // Each field runs from the byte after the field end before it (the line's start for the
  // first) to its own end; a quoted one loses its two quotes. Together the fields hold the
  // line's bytes less the field ends within it and the quotes.
  auto start = static_cast<int64_t>(line.begin);  // of the field to cut next
  int32_t* length = cut.first;
  int64_t replaced = 0;
  int64_t quotes = 0;
  for (size_t i = 0; i < words; ++i) {
    const auto wordStart = static_cast<int64_t>(64 * (first + i));
    const uint64_t quoted = found.afterClosing[i];
    quotes += 2 * static_cast<int64_t>(std::popcount(quoted));
    for (uint64_t ends = found.ends[i]; ends != 0; ends &= ends - 1) {
      const int bit = std::countr_zero(ends);
      const int64_t at = wordStart + bit;
      replaced += *length;
      *length++ = static_cast<int32_t>(at - start - 2 * static_cast<int64_t>((quoted >> bit) & 1));
      start = at + 1;
    }
  }
  cut.next = length;
  heldChange += start - static_cast<int64_t>(line.begin) - count - quotes - replaced;
  return count;
}

}  // namespace kelvo
