// The field length table: per field position the smallest and largest length seen, and the
// fewest and most fields of any record.
#pragma once

#include <cstdint>
#include <vector>

#include "base/limits.h"

namespace kelvo {

struct RecordFields;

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

// Folds the record just split into the table. The first record sets fewestFields whatever its
// count. Positions above the record's count up to mostFields get minLen 0. Never fails.
void addRecord(FieldLengthTable& table, const RecordFields& fields);

}  // namespace kelvo
