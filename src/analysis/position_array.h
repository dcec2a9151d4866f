// Arrays of values by field position, indexed from 1 (entry 0 unused): the field lengths and the
// table's. Their memory is placed so that entry 1 starts a cache line of 64 bytes: the steps of
// vector lanes read and write entries 1 + k * W, which then lie in one line each, where any other
// place split every access of AVX-512 over two lines and half of AVX2's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace kelvo {

template <class T>
struct PositionAllocator {
  using value_type = T;
  static constexpr size_t LINE = 64;

  PositionAllocator() = default;
  template <class U>
  explicit PositionAllocator(const PositionAllocator<U>& /*other*/) {}

  // Entry 0 is the last of the line before the one entry 1 starts.
  T* allocate(size_t n) {
    auto* line = static_cast<char*>(::operator new (n * sizeof(T) + LINE, std::align_val_t{LINE}));
    return reinterpret_cast<T*>(line + LINE - sizeof(T));
  }
  void deallocate(T* entries, size_t /*n*/) {
    ::operator delete (reinterpret_cast<char*>(entries) - (LINE - sizeof(T)),
                       std::align_val_t{LINE});
  }
  bool operator==(const PositionAllocator& /*other*/) const { return true; }
};

using PositionArray = std::vector<int32_t, PositionAllocator<int32_t>>;

}  // namespace kelvo
