// The fields of the record just split: only their lengths, since field texts are only measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/position_array.h"

namespace kelvo {

struct RecordFields {
  int32_t fieldCount = 0;  // fields of the current record, at least 1 after every split
  // Indexed from 1 (entry 0 unused): the length of the text each position held last. Entries
  // above fieldCount still hold lengths of earlier, longer records.
  PositionArray fieldLength = PositionArray(1, 0);
  // Lines shorter than this many bytes have room in fieldLength (cutRoom); the splitter sets it
  // when it makes room, so that the commonest lines need one test.
  size_t lineRoom = 0;
  // Scratch for the places of a line cut by the rules (rule_ends.h), from entry 1: GATHER_SLACK
  // entries more than fieldLength, set with lineRoom.
  std::vector<uint32_t> rulePlaces;
};

}  // namespace kelvo
