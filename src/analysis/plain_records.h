// A block's plain records taken one after another: lines that readLine and splitRecord take
// inline, of no more fields than the table holds and lacking none that it must zero. Taking one
// can neither fail nor change anything but the lengths, the table, the held texts and the
// reader's place, so the state of the run stays in locals and is written back once, at its end.
// Through the references the compiler loaded it again for every record: narrow lines took a
// fifth more instructions. The record loop and the part summaries both take their records so.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "analysis/field_cut.h"
#include "analysis/field_length_table.h"
#include "analysis/field_splitter.h"
#include "analysis/line_reader.h"
#include "analysis/record_fields.h"
#include "analysis/rule_ends.h"
#include "analysis/string_space.h"
#include "base/limits.h"

namespace kelvo {

// Takes the plain records of the reader's block from its place on, in vectors of W lanes, and
// returns how many it took; the reader then stands after the last, its classified line. With
// BY_RULES they are those whose quotes do not pair up at field edges, cut by the rules
// (rule_ends.h), else those cut from their field ends. Stops before any other line, at the
// block's end and once `budget` is below 0: each record takes its line's bytes and `weight`
// from it. With NOTES_SPACE, `spaceNeeded` rises to the most string space a record took: its
// line twice and the texts held before it. None is taken from a block whose field ends were not
// found (reader.blockFieldEnds).
//
// Static: with external linkage GCC kept far more of the loop on the stack once it was inlined
// (narrow lines read in order took 17 % more instructions).
template <int32_t W, bool NOTES_SPACE, bool BY_RULES>
[[gnu::always_inline]] static inline int64_t takePlainRun(LineReader& reader, RecordFields& fields,
                                                          StringSpace& space,
                                                          FieldLengthTable& table, int64_t& budget,
                                                          int64_t weight, int64_t& spaceNeeded) {
  const FieldEnds* const found = reader.blockFieldEnds;
  if (found == nullptr) return 0;
  const char* const data = reader.block.data();
  const char delimiter = reader.delimiter[0];
  int32_t* const length = fields.fieldLength.data();
  const size_t lineRoom = fields.lineRoom;
  int32_t* const maxLen = table.maxLen.data();
  int32_t* const minLen = table.minLen.data();
  const int32_t mostFields = table.mostFields;
  const int32_t zeroTail = table.zeroTail;
  const int64_t roomUnheld = STRING_SPACE - space.settingsBytes;
  // The string space left beside the settings and the held texts: one value in the loop where
  // the held bytes and the room without them took two (narrow lines 1 % fewer instructions).
  int64_t room = roomUnheld - space.heldBytes;
  int64_t mostNeeded = std::numeric_limits<int64_t>::min();  // twice a line less the room before
  int32_t fewest = table.fewestFields;
  int64_t left = budget;
  int64_t records = 0;
  size_t pos = reader.pos;
  size_t begin = pos;
  size_t stop = pos;
  int32_t count = 0;
  // The line from `lineBegin` to `lineStop`, cut into `lineFields` fields and folded: its record
  // is taken.
  const auto take = [&](size_t lineBegin, size_t lineStop, int32_t lineFields) {
    fewest = std::min(fewest, lineFields);
    pos = plainLineAfter(reader, lineStop);
    ++records;
    begin = lineBegin;
    stop = lineStop;
    count = lineFields;
    left -= static_cast<int64_t>(lineStop - lineBegin) + weight;
  };
  while (pos < reader.blockEnd && left >= 0) {
    const size_t lineBegin = pos;
    const size_t lineStop = nextLineStop(reader, lineBegin);
    const size_t bytes = lineStop - lineBegin;
    // Room for the line's cut is room for the line too.
    if (!endsPlainlyInBlock(reader, lineBegin, lineStop) || !cutHasRoom(bytes, lineRoom, room)) {
      break;
    }
    const int64_t need = 2 * static_cast<int64_t>(bytes) - room;
    FieldCut cut{length + 1};
    LinePlaces line{};
    const bool paired = findLinePlaces(*found, data, lineBegin, lineStop, delimiter, line);
    if constexpr (BY_RULES) {
      if (paired) break;
      classifiedInBlock(reader, lineBegin, lineStop);
      int64_t change = 0;
      line.count = cutAtRuleEnds<W>(reader.classified, zeroTail - 1, mostFields, cut,
                                    fields.rulePlaces.data() + 1, change);
      if (line.count == 0) break;
      room -= change;
      foldCount<W>(maxLen, minLen, length, line.count);
    } else {
      if (!paired || line.count > mostFields || line.count + 1 < zeroTail) break;
      room -= cutLine<W>(cut, *found, lineBegin, line, TableFold{maxLen, minLen});
    }
    if constexpr (NOTES_SPACE) mostNeeded = std::max(mostNeeded, need);
    take(lineBegin, lineStop, line.count);
  }
  if (records == 0) return 0;
  reader.pos = pos;
  classifiedInBlock(reader, begin, stop);
  space.heldBytes = roomUnheld - room;
  fields.fieldCount = count;
  table.fewestFields = fewest;
  budget = left;
  if constexpr (NOTES_SPACE) spaceNeeded = std::max(spaceNeeded, mostNeeded + roomUnheld);
  return records;
}

// Takes the plain records of the reader's block from its place on, as takePlainRun does, and
// the lines among them whose quotes do not pair up at field edges, cut by the rules: runs of the
// one and of the other in turn. Within one loop GCC kept less of the loop's state in registers
// (narrow lines took 13 % more instructions).
template <int32_t W, bool NOTES_SPACE>
[[gnu::always_inline]] static inline int64_t takePlainLines(
    LineReader& reader, RecordFields& fields, StringSpace& space, FieldLengthTable& table,
    int64_t& budget, int64_t weight, int64_t& spaceNeeded) {
  int64_t records = 0;
  for (;;) {
    records += takePlainRun<W, NOTES_SPACE, false>(reader, fields, space, table, budget, weight,
                                                   spaceNeeded);
    const int64_t ruled = takePlainRun<W, NOTES_SPACE, true>(reader, fields, space, table, budget,
                                                             weight, spaceNeeded);
    if (ruled == 0) return records;
    records += ruled;
  }
}

}  // namespace kelvo
