// The field length table: per field position the smallest and largest length seen, and the
// fewest and most fields of any record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "analysis/lanes.h"
#include "analysis/position_array.h"
#include "analysis/record_fields.h"
#include "base/limits.h"

namespace kelvo {

constexpr int32_t MIN_LEN_START = 32760;
constexpr int32_t FEWEST_FIELDS_START = 32000;

struct FieldLengthTable {
  // Indexed by field position from 1 (entry 0 unused). They hold at least MAX_FIELDS positions,
  // and LANE_SLACK past mostFields, and grow when a record has more fields; positions above
  // mostFields hold the start values.
  PositionArray maxLen;
  PositionArray minLen;
  int32_t fewestFields = FEWEST_FIELDS_START;
  int32_t mostFields = 0;
  // Positions zeroTail..mostFields all hold minLen 0 (a record lacked each of them), so the
  // zeroing of later short records stops there; keeps addRecord O(fields of the record).
  int32_t zeroTail = 1;
};

// Gives every position its start values (maxLen 0, minLen MIN_LEN_START), fewestFields
// FEWEST_FIELDS_START and mostFields 0.
void resetTable(FieldLengthTable& table);

// Makes room for positions up to `count` and LANE_SLACK past them; new positions get the start
// values.
void growTable(FieldLengthTable& table, int32_t count);

// Whether the table lacks room for positions up to `count` and LANE_SLACK past them.
inline bool tableLacksRoom(const FieldLengthTable& table, int32_t count) {
  return static_cast<size_t>(count) + LANE_SLACK >= table.maxLen.size();
}

// Positions count+1 to zeroTail-1 were lacked by this record: their minimum becomes 0. Those
// from zeroTail on already hold 0, so each position is zeroed once per growth of mostFields:
// a 30,000-field record and 100,000 one-field records fold in 0.6 ms instead of 1.4 s.
void zeroLackedPositions(FieldLengthTable& table, int32_t count);

// Records of up to this many fields are folded in one step of four lanes, and those of up to
// FOLD_FIELDS in one of 16, whatever their count: records vary in their field count, and a loop
// up to it mispredicts its exit. Short records keep four lanes: with 16, short lines took a
// tenth longer.
constexpr int32_t SHORT_FOLD_FIELDS = 4;
constexpr int32_t FOLD_FIELDS = 16;

// Folds the lanes `lengths` into maxLen[0..W) and minLen[0..W); in a PART fold, the positions of
// the lanes set in `past` are left unchanged.
template <int32_t W, bool PART>
inline void foldLanes(int32_t* maxLen, int32_t* minLen, Lanes<W> lengths, Lanes<W> past) {
  const Lanes<W> most = loadLanes<W>(maxLen);
  const UnsignedLanes<W> least = toUnsigned<W>(loadLanes<W>(minLen));
  Lanes<W> forMost = lengths;
  Lanes<W> forLeast = lengths;
  if constexpr (PART) {
    // Lengths and the table's values are never below 0, so the lanes past take 0 for the
    // largest and all ones, above any of them taken unsigned, for the smallest: a compare and
    // two logic steps, where choosing between two vectors took two blends more.
    forMost = lengths & ~past;
    forLeast = lengths | past;
  }
  storeLanes<W>(maxLen, most > forMost ? most : forMost);
  const UnsignedLanes<W> leastOf = toUnsigned<W>(forLeast);
  storeLanes<W>(minLen, toSigned<W>(least < leastOf ? least : leastOf));
}

// One step of STEP lanes of a fold: length[at..at+STEP) into maxLen and minLen; in a PART
// step, positions past `count` are left unchanged. The three arrays do not overlap.
template <int32_t STEP, bool PART>
inline void foldStep(int32_t* __restrict maxLen, int32_t* __restrict minLen,
                     const int32_t* __restrict length, int32_t count, int32_t at) {
  Lanes<STEP> past{};
  if constexpr (PART) past = countingLanes<STEP>(at) > count;
  foldLanes<STEP, PART>(maxLen + at, minLen + at, loadLanes<STEP>(length + at), past);
}

// Entries of RecordFields::fieldLength the fold of a record of `count` fields reads: positions 1
// to count, up to LANE_SLACK past them, and FOLD_FIELDS whatever the count. The field splitter
// makes room so (cutRoom).
constexpr size_t foldRoom(size_t count) {
  return std::max(count + 1 + LANE_SLACK, size_t{FOLD_FIELDS} + 1);
}

// Folds length[1..count] of a record of at most N fields, in vectors of W lanes: positions 1 to
// N are read and written, with no loop exit to mispredict. `length` has foldRoom entries, the
// table at least MAX_FIELDS.
template <int32_t N, int32_t W>
inline void foldShortRecord(int32_t* __restrict maxLen, int32_t* __restrict minLen,
                            const int32_t* __restrict length, int32_t count) {
  constexpr int32_t STEP = std::min(N, W);
  for (int32_t at = 1; at <= N; at += STEP) foldStep<STEP, true>(maxLen, minLen, length, count, at);
}

// Folds length[1..count] into maxLen and minLen, in the steps that suit `count`, in vectors of W
// lanes. A record of more than FOLD_FIELDS takes whole steps and a last step of part of the
// lanes, which reads and writes up to LANE_SLACK positions past `count`: `length` has room for
// them (foldRoom), and so has the table (tableLacksRoom).
template <int32_t W>
inline void foldCount(int32_t* __restrict maxLen, int32_t* __restrict minLen,
                      const int32_t* __restrict length, int32_t count) {
  if (count <= SHORT_FOLD_FIELDS) {
    foldShortRecord<SHORT_FOLD_FIELDS, W>(maxLen, minLen, length, count);
  } else if (count <= FOLD_FIELDS) {
    foldShortRecord<FOLD_FIELDS, W>(maxLen, minLen, length, count);
  } else {
    int32_t at = 1;
    // Two steps a round, as the cut takes them.
#pragma GCC unroll 2
    for (; at + W - 1 <= count; at += W) foldStep<W, false>(maxLen, minLen, length, count, at);
    if (at <= count) foldStep<W, true>(maxLen, minLen, length, count, at);
  }
}

// Folds the record just split into the table, its lanes in vectors of W (lanes.h). The first
// record sets fewestFields whatever its count. Positions above the record's count up to
// mostFields get minLen 0. Never fails. Inline, so that the record loops make no call for it.
template <int32_t W>
inline void addRecord(FieldLengthTable& table, const RecordFields& fields) {
  const int32_t count = fields.fieldCount;
  // The table holds positions up to mostFields: only a record of more can need it larger.
  if (count > table.mostFields) [[unlikely]] {
    if (tableLacksRoom(table, count)) growTable(table, count);
    if (table.mostFields == 0) table.fewestFields = count;  // the first record
    table.mostFields = count;
    table.zeroTail = count + 1;  // the new positions need not hold 0
  }
  if (count < table.fewestFields) table.fewestFields = count;
  foldCount<W>(table.maxLen.data(), table.minLen.data(), fields.fieldLength.data(), count);
  if (count + 1 < table.zeroTail) zeroLackedPositions(table, count);
}

}  // namespace kelvo
