// The field length table: per field position the smallest and largest length seen, and the
// fewest and most fields of any record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/lanes.h"
#include "analysis/record_fields.h"
#include "base/limits.h"

namespace kelvo {

constexpr int32_t MIN_LEN_START = 32760;
constexpr int32_t FEWEST_FIELDS_START = 32000;

struct FieldLengthTable {
  // Indexed by field position from 1 (entry 0 unused). They hold at least MAX_FIELDS positions
  // and grow when a record has more fields; positions above mostFields hold the start values.
  std::vector<int32_t> maxLen;
  std::vector<int32_t> minLen;
  int32_t fewestFields = FEWEST_FIELDS_START;
  int32_t mostFields = 0;
  // Positions zeroTail..mostFields all hold minLen 0 (a record lacked each of them), so the
  // zeroing of later short records stops there; keeps addRecord O(fields of the record).
  int32_t zeroTail = 1;
};

// Gives every position its start values (maxLen 0, minLen MIN_LEN_START), fewestFields
// FEWEST_FIELDS_START and mostFields 0.
void resetTable(FieldLengthTable& table);

// Makes room for positions up to `count`; new positions get the start values.
void growTable(FieldLengthTable& table, int32_t count);

// Takes length[i] into maxLen[i] and minLen[i] for i from 1 to count: a loop without branches
// that the compiler turns into vector code. The three arrays do not overlap.
inline void foldLengths(int32_t* __restrict maxLen, int32_t* __restrict minLen,
                        const int32_t* __restrict length, int32_t count) {
  for (int32_t i = 1; i <= count; ++i) {
    maxLen[i] = std::max(maxLen[i], length[i]);
    minLen[i] = std::min(minLen[i], length[i]);
  }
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

// Folds length[1..count] of a record of at most N fields, in vectors of W lanes: positions 1 to
// N are read and written, those past `count` unchanged. `length` has N + 1 entries however few
// fields the record has (the field splitter makes room so: cutRoom), the table at least
// MAX_FIELDS.
template <int32_t N, int32_t W>
inline void foldShortRecord(int32_t* __restrict maxLen, int32_t* __restrict minLen,
                            const int32_t* __restrict length, int32_t count) {
  constexpr int32_t STEP = std::min(N, W);
  for (int32_t at = 1; at <= N; at += STEP) {
    const Lanes<STEP> lengths = loadLanes<STEP>(length + at);
    Lanes<STEP> most = loadLanes<STEP>(maxLen + at);
    Lanes<STEP> least = loadLanes<STEP>(minLen + at);
    const Lanes<STEP> taken = countingLanes<STEP>(at) <= count;
    const Lanes<STEP> forMost = taken ? lengths : most;
    const Lanes<STEP> forLeast = taken ? lengths : least;
    storeLanes<STEP>(maxLen + at, most > forMost ? most : forMost);
    storeLanes<STEP>(minLen + at, least < forLeast ? least : forLeast);
  }
}

// Folds length[1..count] into maxLen and minLen, in the steps that suit `count`, in vectors of W
// lanes; `length` has room as foldShortRecord needs.
template <int32_t W>
inline void foldCount(int32_t* __restrict maxLen, int32_t* __restrict minLen,
                      const int32_t* __restrict length, int32_t count) {
  if (count <= SHORT_FOLD_FIELDS) {
    foldShortRecord<SHORT_FOLD_FIELDS, W>(maxLen, minLen, length, count);
  } else if (count <= FOLD_FIELDS) {
    foldShortRecord<FOLD_FIELDS, W>(maxLen, minLen, length, count);
  } else {
    foldLengths(maxLen, minLen, length, count);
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
    if (count >= static_cast<int32_t>(table.maxLen.size())) growTable(table, count);
    if (table.mostFields == 0) table.fewestFields = count;  // the first record
    table.mostFields = count;
    table.zeroTail = count + 1;  // the new positions need not hold 0
  }
  if (count < table.fewestFields) table.fewestFields = count;
  foldCount<W>(table.maxLen.data(), table.minLen.data(), fields.fieldLength.data(), count);
  if (count + 1 < table.zeroTail) zeroLackedPositions(table, count);
}

}  // namespace kelvo
