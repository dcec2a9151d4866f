// Cutting a classified line into field lengths: the lengths go straight into RecordFields over
// the lengths held before, and the commonest line, one without double quotes at a one-byte
// delimiter, is cut by walking its delimiter bits. Inline, so that the record loop's plain
// records make no call for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/classified_text.h"

namespace kelvo {

// The lengths of the fields cut so far, written over the lengths held before; `replaced` sums
// what they held, so that the held bytes follow without a second pass.
struct FieldCut {
  int32_t* const first;  // the slot of field 1
  int32_t* next = first;
  int64_t replaced = 0;
  void take(size_t length) {
    replaced += *next;
    *next++ = static_cast<int32_t>(length);
  }
  int32_t count() const { return static_cast<int32_t>(next - first); }
};

// Records of up to this many fields take their gaps in one stretch of code without branches:
// short lines vary in their field count, and the vector loop's set-up and tail would branch on it.
constexpr int32_t SHORT_CUT = 4;

// Lengths that the cuts of short lines read and write whatever the field count: takeGaps's
// short records, and the vector lanes of the short-line cut (inline_cuts.h).
constexpr size_t SHORT_LINE_LENGTHS = 16;

// Entries of RecordFields::fieldLength and RecordFields::stops a line of `lineBytes` bytes needs:
// it has at most lineBytes + 1 fields, and the cuts of short lines read and write
// SHORT_LINE_LENGTHS whatever the count.
constexpr size_t cutRoom(size_t lineBytes) {
  return lineBytes + 2 > SHORT_LINE_LENGTHS + 1 ? lineBytes + 2 : SHORT_LINE_LENGTHS + 1;
}

// Entries past the places of a line's field ends that a gathering of its bits may write
// (Avx512Cuts::gatherBits writes a mask word's 64 at once): stops has them too.
constexpr size_t GATHER_SLACK = 64;

// Writes the gaps between stops[0..count] as the lengths of `count` fields over those held at
// `length` (those past `count` keep theirs); returns the sum of the lengths replaced. The held
// texts take at most STRING_SPACE bytes, so that sum fits 32 bits; the loop for longer records
// is one the compiler turns into vector code.
inline int32_t takeGaps(int32_t* __restrict length, const uint32_t* __restrict stops,
                        int32_t count) {
  int32_t replaced = 0;
  if (count <= SHORT_CUT) {
    for (int32_t i = 0; i < SHORT_CUT; ++i) {
      const bool taken = i < count;
      const auto gap = static_cast<int32_t>(stops[i + 1] - stops[i] - 1);
      replaced += taken ? length[i] : 0;
      length[i] = taken ? gap : length[i];
    }
    return replaced;
  }
  for (int32_t i = 0; i < count; ++i) {
    replaced += length[i];
    length[i] = static_cast<int32_t>(stops[i + 1] - stops[i] - 1);
  }
  return replaced;
}

// A line at a one-byte delimiter without double quotes: every delimiter bit ends a field, so the
// fields are the gaps between the bits. The bits' places are gathered first by
// Gather::gatherBits (inline_cuts.h) into `stops`, with cutRoom + GATHER_SLACK entries, a mask
// word at a time, and the gaps taken after in a loop the compiler turns into vector code. A
// delimiter that closes the line opens no field after it. Returns the bytes the fields hold.
template <class Gather>
inline int64_t cutAtDelimiters(const ClassifiedText& line, FieldCut& cut, uint32_t* stops) {
  // stops[0] stands for a delimiter just before the line, so that field 1 is a gap like the rest.
  stops[0] = static_cast<uint32_t>(line.begin - 1);
  uint32_t* stop = stops + 1;
  size_t word = line.begin / 64;
  const size_t last = line.end / 64;
  uint64_t bits = line.delimiters[word] & (~uint64_t{0} << (line.begin % 64));
  for (; word != last; bits = line.delimiters[++word]) {
    stop = Gather::gatherBits(bits, static_cast<uint32_t>(64 * word), stop);
  }
  bits &= (uint64_t{1} << (line.end % 64)) - 1;
  stop = Gather::gatherBits(bits, static_cast<uint32_t>(64 * last), stop);
  const auto end = static_cast<uint32_t>(line.end);
  // The field after the last delimiter, unless that delimiter closes the line; an empty line is
  // one field. Without a branch: whether a line has a delimiter at all is anyone's guess.
  const bool lastField = (stop[-1] + 1 != end) | (stop == stops + 1);
  *stop = end;
  stop += static_cast<int>(lastField);
  const auto count = static_cast<int32_t>(stop - stops - 1);
  cut.replaced += takeGaps(cut.first, stops, count);
  cut.next = cut.first + count;
  // Places count modulo 2^32 (stops[0] wraps for a line at the start of its buffer); their
  // differences are exact.
  return static_cast<int64_t>(static_cast<uint32_t>(stop[-1] - stops[0])) - count;
}

}  // namespace kelvo
