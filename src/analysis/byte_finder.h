// Finds one byte value in a line 64 bytes at a time: one compare mask per 64-byte window, and
// each find after that is a count of trailing zeros, not a library call. The last window of a
// line is the line's last 64 bytes (overlapping the one before), so nothing past the line is
// ever read; a line under 64 bytes goes to memchr. The overlapping last window, against one
// memchr per field there (pipeline_bench, medians of two sets of alternating runs): typical
// lines about 620 -> 680 MB/s; wide lines, with few fields in their last stretch, gain within
// the noise.
#pragma once

#include <cstdint>

namespace kelvo {

class ByteFinder {
 public:
  ByteFinder(const char* begin, const char* end, char byte)
      : end_(end), byte_(byte), windows_(end - begin >= 64) {}

  // The first place at or after `from` (within the line) holding the byte, or nullptr.
  const char* next(const char* from) {
    if (from >= end_) return nullptr;
    if (!windows_) return tail(from, end_, byte_);
    if (from < base_ || from - base_ >= 64) load(from);
    uint64_t found = mask_ & (~uint64_t{0} << (from - base_));
    while (found == 0) {
      if (end_ - base_ <= 64) return nullptr;  // this window ends the line
      const char* window = base_ + 64;
      load(window);
      found = mask_ & (~uint64_t{0} << (window - base_));  // the last window may start earlier
    }
    return base_ + __builtin_ctzll(found);
  }

 private:
  // Makes the 64 bytes from `window`, or the line's last 64 bytes when fewer are left, the
  // current window.
  void load(const char* window) {
    base_ = end_ - window < 64 ? end_ - 64 : window;
    mask_ = windowMask(base_, byte_);
  }

  // Bit i set: base[i] is `byte`, for the 64 bytes from base. Static, so that the finder's
  // state can stay in registers.
  static uint64_t windowMask(const char* base, char byte);
  static const char* tail(const char* from, const char* end, char byte);

  const char* end_;
  char byte_;
  bool windows_;             // the line has at least 64 bytes
  const char* base_ = end_;  // the current window; none yet
  uint64_t mask_ = 0;
};

}  // namespace kelvo
