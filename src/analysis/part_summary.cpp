#include "analysis/part_summary.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "analysis/field_splitter.h"
#include "analysis/loop_copies.h"
#include "analysis/plain_records.h"

namespace kelvo {

namespace {

// Reads the records of the part into the summary's table, count and spaceNeeded; run in the
// copy compiled for the vector target in use (loop_copies.h).
struct SummarizeRecords {
  template <int32_t W>
  [[gnu::always_inline]] static void run(LineReader& reader, RecordFields& fields,
                                         StringSpace& space, FieldLengthTable& table,
                                         int64_t& records, int64_t& spaceNeeded) {
    int64_t budget = std::numeric_limits<int64_t>::max();  // nothing to draw
    while (!inputAtEnd(reader)) {
      const int64_t taken =
          takePlainLines<W, true>(reader, fields, space, table, budget, 0, spaceNeeded);
      if (taken > 0) {
        records += taken;
        continue;
      }
      const int64_t heldBefore = space.heldBytes;
      const std::string_view line = readLine(reader, space);
      spaceNeeded = std::max(spaceNeeded, 2 * static_cast<int64_t>(line.size()) + heldBefore);
      splitRecord<W>(classifiedLine(reader), fields, space);
      addRecord<W>(table, fields);
      ++records;
    }
  }
};

}  // namespace

void summarizePart(LineReader& reader, RecordFields& fields, int64_t settingsBytes,
                   PartSummary& summary) {
  StringSpace space{settingsBytes, 0};
  std::fill(fields.fieldLength.begin(), fields.fieldLength.end(), 0);
  fields.fieldCount = 0;
  // The records are folded into a table and counts of this thread's own, not into the summary:
  // the summaries of parts that other threads work on lie next to it, and a write per record
  // to a cache line that another processor writes too costs both of them.
  FieldLengthTable table;
  std::swap(table, summary.table);  // the room of the table the summary had
  resetTable(table);
  int64_t records = 0;
  int64_t spaceNeeded = 0;
  runLoopCopy<SummarizeRecords>(reader, fields, space, table, records, spaceNeeded);
  summary.records = records;
  summary.spaceNeeded = spaceNeeded;
  const int32_t most = table.mostFields;
  summary.lastLength.assign(fields.fieldLength.begin(), fields.fieldLength.begin() + most + 1);
  summary.lastFieldCount = fields.fieldCount;
  summary.largestValue = table.mostFields;
  for (int32_t i = 1; i <= most; ++i)
    summary.largestValue = std::max(summary.largestValue, table.maxLen[static_cast<size_t>(i)]);
  summary.endOfFileMark = reader.endOfFileMark;
  summary.table = std::move(table);
}

void mergePart(const PartSummary& summary, FieldLengthTable& table, RecordFields& fields,
               StringSpace& space, int64_t& recordsRead) {
  const FieldLengthTable& part = summary.table;
  if (summary.records == 0) return;
  const int32_t most = part.mostFields;
  recordsRead += summary.records;
  if (tableLacksRoom(table, most)) growTable(table, most);
  const int32_t mostBefore = table.mostFields;
  for (int32_t i = part.fewestFields + 1; i <= mostBefore; ++i) table.minLen[i] = 0;
  for (int32_t i = 1; i <= most; ++i) {
    table.maxLen[i] = std::max(table.maxLen[i], part.maxLen[i]);
    table.minLen[i] = std::min(table.minLen[i], part.minLen[i]);
  }
  table.fewestFields =
      mostBefore == 0 ? part.fewestFields : std::min(table.fewestFields, part.fewestFields);
  table.mostFields = std::max(mostBefore, most);
  table.zeroTail = table.mostFields + 1;  // no claim on which positions hold 0

  // The part's records filled positions 1 to its mostFields; the rest keep their texts.
  if (fields.fieldLength.size() <= static_cast<size_t>(most))
    fields.fieldLength.resize(most + 1, 0);
  for (int32_t i = 1; i <= most; ++i) {
    space.heldBytes += summary.lastLength[i] - fields.fieldLength[i];
    fields.fieldLength[i] = summary.lastLength[i];
  }
  fields.fieldCount = summary.lastFieldCount;
}

}  // namespace kelvo
