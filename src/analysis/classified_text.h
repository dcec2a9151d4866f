// A text together with the masks the byte classifier made of the buffer it lies in, and the
// steps that walk them: the next set bit, and whether there is one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvo {

struct FieldEnds;

struct ClassifiedText {
  const char* bytes = nullptr;  // the classified buffer: bit i of the masks stands for bytes[i]
  const uint64_t* delimiters = nullptr;
  const uint64_t* quotes = nullptr;
  // The text is bytes[begin..end); the mask words can be read from the word of bit `begin` to
  // the word of bit `end`.
  size_t begin = 0;
  size_t end = 0;
  std::string_view delimiter;  // the delimiter whose first byte `delimiters` marks
  // The field ends of the buffer (field_ends.h), when the text can be cut from them: it is a line
  // at a one-byte delimiter other than the double quote, and its line end is the first bit of
  // the buffer's lineEnds from its start on (the field ends are found from them).
  const FieldEnds* fieldEnds = nullptr;

  std::string_view text() const { return {bytes + begin, end - begin}; }
};

// The first set bit of `mask` at or after `from` and before `end`, or `end` when there is none.
inline size_t nextBit(const uint64_t* mask, size_t from, size_t end) {
  if (from >= end) return end;
  size_t word = from / 64;
  const size_t last = (end - 1) / 64;
  uint64_t bits = mask[word] & (~uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (word == last) return end;
    bits = mask[++word];
  }
  const size_t at = 64 * word + static_cast<size_t>(std::countr_zero(bits));
  return at < end ? at : end;
}

// Whether `mask` has a set bit from `from` to before `end`. The mask word of bit `end` is read.
inline bool anyBit(const uint64_t* mask, size_t from, size_t end) {
  size_t word = from / 64;
  const size_t last = end / 64;
  uint64_t bits = mask[word] & (~uint64_t{0} << (from % 64));
  for (; word != last; bits = mask[++word]) {
    if (bits != 0) return true;
  }
  return (bits & ((uint64_t{1} << (end % 64)) - 1)) != 0;
}

}  // namespace kelvo
