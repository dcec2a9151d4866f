// Taking a fuzzer's bytes apart into the arguments of one operation, and stopping loudly when
// the operation and its reference disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kelvo::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  // The next byte, or 0 when none is left.
  uint8_t byte() { return size_ > 0 ? static_cast<uint8_t>(take(1)[0]) : 0; }

  // The next `count` bytes as an unsigned number, little-endian; missing bytes count 0.
  uint64_t number(size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint64_t{byte()} << (8 * i);
    return value;
  }

  // Up to `count` of the next bytes.
  std::string_view bytes(size_t count) { return take(count < size_ ? count : size_); }

  // Everything not taken yet.
  std::string_view rest() { return take(size_); }

 private:
  std::string_view take(size_t count) {
    std::string_view taken(data_, count);
    data_ += count;
    size_ -= count;
    return taken;
  }
  const char* data_;
  size_t size_;
};

// Reports a disagreement and aborts, so that the fuzzer keeps the input.
[[noreturn]] inline void mismatch(const char* what) {
  std::fprintf(stderr, "mismatch: %s\n", what);
  std::abort();
}

inline void expect(bool holds, const char* what) {
  if (!holds) mismatch(what);
}

}  // namespace kelvo::fuzz
