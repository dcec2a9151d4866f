// A part's summary: what the records of one part of the input, read alone from its first line,
// add to the records before them. Merged in order, the summaries give exactly the table, the
// counter and the held field texts that one reading of the whole input gives.
//
// The table merges position by position: largest lengths by max, smallest by min, and the
// positions up to the earlier mostFields that a record of the part lacked (those above its
// fewestFields) fall to 0, as each short record sets them when read in order. The first record
// of all sets fewestFields; after it, the fewest fields is the smaller count.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/field_length_table.h"
#include "analysis/line_reader.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"

namespace kelvo {

struct PartSummary {
  int64_t records = 0;
  FieldLengthTable table;  // the part's records alone, from the start values
  // Indexed from 1 to table.mostFields: the length each position held after the part.
  std::vector<int32_t> lastLength;
  int32_t lastFieldCount = 0;
  // The most string space a record of the part took beside the texts held before the part:
  // its line twice (the line and the splitter's working copy) and the texts the part's own
  // records held when it came.
  int64_t spaceNeeded = 0;
  // The largest field length and the most fields of any record of the part.
  int32_t largestValue = 0;
  bool endOfFileMark = false;  // a 1Ah ended the input in the part
};

// Reads every record of `reader`'s input (a part) into `summary`, with `fields` as working
// room and `settingsBytes` of settings texts in the string space. Failures pass through: the
// part is then read again in order, where the failure falls at its own place or not at all.
void summarizePart(LineReader& reader, RecordFields& fields, int64_t settingsBytes,
                   PartSummary& summary);

// Every string space check the part's records meet, read in order after what `space` holds,
// passes.
inline bool partFits(const PartSummary& summary, const StringSpace& space) {
  return summary.spaceNeeded <= roomLeft(space);
}

// Folds the part into the state of the records before it, as reading them in order would.
void mergePart(const PartSummary& summary, FieldLengthTable& table, RecordFields& fields,
               StringSpace& space, int64_t& recordsRead);

}  // namespace kelvo
