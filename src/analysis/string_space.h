// The string space: the STRING_SPACE bytes that every text the program holds at one time
// shares. Field texts are only measured, never copied, so the accounting is arithmetic.
#pragma once

#include <cstdint>

#include "base/limits.h"

namespace kelvo {

// What the string space holds besides the line in hand and its working copy.
struct StringSpace {
  int64_t settingsBytes = 0;  // the three settings texts, fixed once the arguments are taken
  // The field texts held from the splits so far: every position ever filled keeps the text it
  // held last. The splitter keeps it equal to the sum of RecordFields::fieldLength.
  int64_t heldBytes = 0;
};

// Bytes left for the line in hand and its working copy.
constexpr int64_t roomLeft(const StringSpace& space) {
  return STRING_SPACE - space.settingsBytes - space.heldBytes;
}

}  // namespace kelvo
