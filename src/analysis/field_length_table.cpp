#include "analysis/field_length_table.h"

#include <algorithm>

namespace kelvo {

void growTable(FieldLengthTable& table, int32_t count) {
  const size_t size = std::max(2 * table.maxLen.size(), static_cast<size_t>(count) + 1);
  table.maxLen.resize(size, 0);
  table.minLen.resize(size, MIN_LEN_START);
}

// The portable build's plain x86-64 has no vector min and max of 32-bit numbers; AVX2 has, and
// the processor picks the version it runs when the program starts.
#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
void foldLengths(int32_t* __restrict maxLen, int32_t* __restrict minLen,
                 const int32_t* __restrict length, int32_t count) {
  for (int32_t i = 1; i <= count; ++i) {
    maxLen[i] = std::max(maxLen[i], length[i]);
    minLen[i] = std::min(minLen[i], length[i]);
  }
}

void zeroLackedPositions(FieldLengthTable& table, int32_t count) {
  for (int32_t i = count + 1; i < table.zeroTail; ++i) table.minLen[i] = 0;
  table.zeroTail = count + 1;
}

void resetTable(FieldLengthTable& table) {
  table.maxLen.assign(MAX_FIELDS + 1, 0);
  table.minLen.assign(MAX_FIELDS + 1, MIN_LEN_START);
  table.fewestFields = FEWEST_FIELDS_START;
  table.mostFields = 0;
  table.zeroTail = 1;
}

}  // namespace kelvo
