/*
 * Grows, zeroes and resets the field length table's position arrays, keeping new positions at the
 * start values.
 */
#include "analysis/field_length_table.h"

#include <algorithm>

namespace kelvo {

void growTable(FieldLengthTable& table, int32_t count) {
  // At least doubles, so repeated growth stays cheap: 100 entries and count 200 give max(200, 216)
  // = 216.
  const size_t size =
      std::max(2 * table.maxLen.size(), static_cast<size_t>(count) + 1 + LANE_SLACK);
  table.maxLen.resize(size, 0);
  table.minLen.resize(size, MIN_LEN_START);
}

void zeroLackedPositions(FieldLengthTable& table, int32_t count) {
  // Only positions below the old zeroTail are written, since those from zeroTail on already hold
  // 0.
  for (int32_t i = count + 1; i < table.zeroTail; ++i) table.minLen[i] = 0;
  table.zeroTail = count + 1;
}

void resetTable(FieldLengthTable& table) {
  table.maxLen.assign(MAX_FIELDS + 1 + LANE_SLACK, 0);
  table.minLen.assign(MAX_FIELDS + 1 + LANE_SLACK, MIN_LEN_START);
  table.fewestFields = FEWEST_FIELDS_START;
  table.mostFields = 0;
  table.zeroTail = 1;
}

}  // namespace kelvo
