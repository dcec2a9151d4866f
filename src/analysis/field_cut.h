// Cutting a line into field lengths from the field ends of its buffer (field_ends.h): the line's
// fields are the gaps between its run of places, the lengths go straight into RecordFields over
// the lengths held before. Inline, so that the record loops make no call for it and each copy of
// them (loop_copies.h) computes the lanes in the widest vectors its processors have.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/classified_text.h"
#include "analysis/field_ends.h"
#include "analysis/field_length_table.h"
#include "analysis/lanes.h"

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

// Entries of RecordFields::fieldLength a line of `lineBytes` bytes needs: it has at most
// lineBytes + 1 fields, and the cut writes what the fold reads.
constexpr size_t cutRoom(size_t lineBytes) { return foldRoom(lineBytes + 1); }

// The longest line plus one that `entries` of RecordFields::fieldLength have room for.
constexpr size_t lineRoomIn(size_t entries) { return entries - 1 - LANE_SLACK; }

// The gap between two field ends, as a length: each place is doubled, plus one when a closing
// quote stands before it (its field was quoted and loses its two quotes). Places count from -2
// (a field end just before a line at the start of its buffer), so the arithmetic is signed.
template <class Number>
inline Number gapBetween(Number from, Number to) {
  return (to >> 1) - (from >> 1) - 1 - 2 * (to & 1);
}

// One step of STEP lanes of a cut: the gaps between places[at-1..at+STEP) go into
// cut.first[at..at+STEP), and what they change is added to `change`; returns the gaps. In the
// FIRST step the line's start stands for places[-1]; in a PART step, lanes from `count` on are
// left unchanged.
template <int32_t STEP, bool FIRST, bool PART>
inline Lanes<STEP> cutStep(const FieldCut& cut, const uint32_t* places, int32_t start,
                           int32_t count, int32_t at, Lanes<STEP>& change) {
  Lanes<STEP> from = loadLanes<STEP>(places + at - 1);
  if constexpr (FIRST) from[0] = start;
  const Lanes<STEP> gaps = gapBetween(from, loadLanes<STEP>(places + at));
  const Lanes<STEP> before = loadLanes<STEP>(cut.first + at);
  Lanes<STEP> after = gaps;
  if constexpr (PART) after = countingLanes<STEP>(at) < count ? gaps : before;
  storeLanes<STEP>(cut.first + at, after);
  change += after - before;
  return gaps;
}

// What each step of a cut does with its gaps besides storing them: nothing (the lengths are
// folded later), or fold them into the table at once (TableFold).
struct NoFold {
  template <int32_t STEP, bool PART>
  void step(int32_t /*at*/, Lanes<STEP> /*gaps*/, Lanes<STEP> /*past*/) const {}
};

// Folds each step's gaps into the table's maxLen and minLen (indexed by field position from 1)
// as they are cut: the lengths are not read again, and a long line takes one loop where
// cutting and folding took two, each mispredicting its exit where field counts vary. The table
// holds at least FOLD_FIELDS positions, and the line's field count and LANE_SLACK more.
struct TableFold {
  int32_t* maxLen;
  int32_t* minLen;
  template <int32_t STEP, bool PART>
  void step(int32_t at, Lanes<STEP> gaps, Lanes<STEP> past) const {
    foldLanes<STEP, PART>(maxLen + 1 + at, minLen + 1 + at, gaps, past);
  }
};

// A line of at most N fields, cut in one step in vectors of W lanes into cut.first[0..N): no
// loop exit to mispredict. Returns what the held bytes change by.
template <int32_t N, int32_t W, class Fold = NoFold>
inline int64_t cutInLanes(FieldCut& cut, const uint32_t* places, int32_t start, int32_t count,
                          const Fold& fold = {}) {
  constexpr int32_t STEP = std::min(N, W);
  Lanes<STEP> change{};
  fold.template step<STEP, true>(0, cutStep<STEP, true, true>(cut, places, start, count, 0, change),
                                 countingLanes<STEP>(0) >= count);
  for (int32_t at = STEP; at < N; at += STEP) {
    fold.template step<STEP, true>(
        at, cutStep<STEP, false, true>(cut, places, start, count, at, change),
        countingLanes<STEP>(at) >= count);
  }
  cut.next = cut.first + count;
  return sumOfLanes(change);
}

// A line of more than W fields, cut in whole steps of W lanes and a last step of part of them:
// where the compiler's own loop ends in a field at a time, this takes up to LANE_SLACK entries
// past the last field. Returns what the held bytes change by.
template <int32_t W, class Fold = NoFold>
inline int64_t cutInSteps(FieldCut& cut, const uint32_t* places, int32_t start, int32_t count,
                          const Fold& fold = {}) {
  Lanes<W> change{};
  fold.template step<W, false>(0, cutStep<W, true, false>(cut, places, start, count, 0, change),
                               Lanes<W>{});
  int32_t at = W;
  // Two steps a round: wide lines take 4 % fewer instructions, no shape more.
#pragma GCC unroll 2
  for (; at + W <= count; at += W) {
    fold.template step<W, false>(
        at, cutStep<W, false, false>(cut, places, start, count, at, change), Lanes<W>{});
  }
  if (at < count) {
    fold.template step<W, true>(at, cutStep<W, false, true>(cut, places, start, count, at, change),
                                countingLanes<W>(at) >= count);
  }
  cut.next = cut.first + count;
  return sumOfLanes(change);
}

// Where a line's run of places starts in its buffer's places, and how many fields it has.
struct LinePlaces {
  uint32_t first;
  int32_t count;
};

// The run of places of the line bytes[begin..end) in `found`; false for a line whose quotes do
// not pair up at field edges. The line lies in that buffer at the one-byte delimiter
// `delimiter` (not the double quote), with no line end before its own.
inline bool findLinePlaces(const FieldEnds& found, const char* bytes, size_t begin, size_t end,
                           char delimiter, LinePlaces& line) {
  const FieldEnds::Word& atBegin = found.words[begin / 64];
  const FieldEnds::Word& atEnd = found.words[end / 64];
  // The line's own bits, its first byte passed over (a quote there always opens a field).
  if (found.misfitCount != 0) [[unlikely]] {
    if (misfitsThrough(atEnd, end) != misfitsThrough(atBegin, begin)) return false;
  }
  line.first = placeIndex(atBegin, begin);
  // The line end's place is the line's last. A delimiter that closes the line opens no field
  // after it (a delimiter byte there is one: a stretch left open would be a misfit).
  const bool closed = end > begin && bytes[end - 1] == delimiter;
  line.count = static_cast<int32_t>(placeIndex(atEnd, end) - line.first + 1 - closed);
  return true;
}

// Cuts a line of `count` fields from its run of places (the line's start stands for the place
// before them) into `cut`, in vectors of W lanes, each step's lengths handed to `fold` too; `cut`
// has cutRoom entries. Returns what the held bytes change by.
template <int32_t W, class Fold = NoFold>
inline int64_t cutPlaces(FieldCut& cut, const uint32_t* places, int32_t start, int32_t count,
                         const Fold& fold = {}) {
  if (count <= SHORT_FOLD_FIELDS) {
    return cutInLanes<SHORT_FOLD_FIELDS, W>(cut, places, start, count, fold);
  }
  if (count <= FOLD_FIELDS) return cutInLanes<FOLD_FIELDS, W>(cut, places, start, count, fold);
  return cutInSteps<W>(cut, places, start, count, fold);
}

// Cuts the line that starts at `begin` and has the run of places `line` into `cut`, as
// cutPlaces does.
template <int32_t W, class Fold = NoFold>
inline int64_t cutLine(FieldCut& cut, const FieldEnds& found, size_t begin, LinePlaces line,
                       const Fold& fold = {}) {
  return cutPlaces<W>(cut, found.places.data() + line.first, static_cast<int32_t>(2 * begin) - 2,
                      line.count, fold);
}

// Cuts `line` into `cut` from its buffer's field ends, in vectors of W lanes, and adds to
// `heldChange` what the held bytes change by; false, with nothing changed, for a line whose
// quotes do not pair up at field edges. The line lies in that buffer at a one-byte delimiter
// other than the double quote, with no line end before its own, and `cut` has cutRoom entries.
template <int32_t W>
inline bool cutAtFieldEnds(const ClassifiedText& line, FieldCut& cut, int64_t& heldChange) {
  LinePlaces places{};
  if (!findLinePlaces(*line.fieldEnds, line.bytes, line.begin, line.end, line.delimiter[0],
                      places)) {
    return false;
  }
  heldChange += cutLine<W>(cut, *line.fieldEnds, line.begin, places);
  return true;
}

}  // namespace kelvo
