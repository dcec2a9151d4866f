// Finds one byte value in a line 64 bytes at a time: one compare mask per 64-byte window, and
// each find after that is a count of trailing zeros, not a library call. The last stretch of
// under 64 bytes goes to memchr, so nothing past the line is ever read.
#pragma once

#include <cstdint>
#include <cstring>

namespace kelvo {

class ByteFinder {
 public:
  ByteFinder(const char* end, char byte) : end_(end), byte_(byte) {}

  // The first place at or after `from` (and before the end) holding the byte, or nullptr.
  const char* next(const char* from) {
    if (from >= end_) return nullptr;
    if (from < base_ || from - base_ >= 64) {
      if (end_ - from < 64) return tail(from);
      base_ = from;
      mask_ = windowMask(base_);
    }
    uint64_t found = mask_ & (~uint64_t{0} << (from - base_));
    while (found == 0) {
      const char* window = base_ + 64;
      if (end_ - window < 64) {
        base_ = end_;  // no window from here on
        return tail(window);
      }
      base_ = window;
      mask_ = windowMask(base_);
      found = mask_;
    }
    return base_ + __builtin_ctzll(found);
  }

 private:
  // Bit i set: base[i] is the byte, for the 64 bytes from base.
  uint64_t windowMask(const char* base) const;
  const char* tail(const char* from) const;

  const char* end_;
  char byte_;
  const char* base_ = end_;  // the current window; none yet
  uint64_t mask_ = 0;
};

}  // namespace kelvo
