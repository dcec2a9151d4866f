// Cutting a classified line into field lengths: the lengths go straight into RecordFields over
// the lengths held before, and the commonest line, one without double quotes at a one-byte
// delimiter, is cut by walking its delimiter bits. Inline, so that the record loop's plain
// records make no call for it.
#pragma once

#include <bit>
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

// A line at a one-byte delimiter without double quotes: every delimiter bit ends a field, so the
// fields are the gaps between the bits, taken a mask word at a time with no bound check per
// field. A delimiter that closes the line opens no field after it. Returns the bytes the fields
// hold.
inline int64_t cutAtDelimiters(const ClassifiedText& line, FieldCut& cut) {
  size_t field = line.begin;  // where the field being cut begins
  size_t word = line.begin / 64;
  const size_t last = line.end / 64;
  uint64_t bits = line.delimiters[word] & (~uint64_t{0} << (line.begin % 64));
  for (;;) {
    if (word == last) bits &= (uint64_t{1} << (line.end % 64)) - 1;
    for (const size_t base = 64 * word; bits != 0; bits &= bits - 1) {
      const size_t at = base + static_cast<unsigned>(std::countr_zero(bits));
      cut.take(at - field);
      field = at + 1;
    }
    if (word == last) break;
    bits = line.delimiters[++word];
  }
  const int32_t delimiters = cut.count();
  if (field < line.end || delimiters == 0) cut.take(line.end - field);
  return static_cast<int64_t>(line.end - line.begin) - delimiters;
}

}  // namespace kelvo
