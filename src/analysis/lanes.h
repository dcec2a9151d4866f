// Vectors of 32-bit lanes in the compiler's vector types, for the steps that take a record's
// fields in one go (field_cut.h, field_length_table.h). A step of N lanes runs as N / W vectors
// of W lanes, W the widest the record loops' copy has (loop_copies.h): GCC turns a vector wider
// than the processor's into a lane at a time.
#pragma once

#include <cstdint>

namespace kelvo {

// The lanes of the vectors every processor has (SSE2, NEON).
constexpr int32_t PLAIN_LANES = 4;

// The most entries past the last one it takes that a step of lanes reads and writes: a step of
// the widest vectors, 16 lanes, may take only its first.
constexpr int32_t LANE_SLACK = 15;

// GCC does not take a vector size that depends on a template parameter.
template <int32_t W>
struct LaneVector;
// Unaligned: the same vector at any 32-bit number's place. A typedef: Clang keeps the lesser
// alignment of a typedef, not that of an alias declaration.
template <>
struct LaneVector<4> {
  using Type = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
  using Unsigned = uint32_t __attribute__((vector_size(4 * sizeof(uint32_t))));
  typedef int32_t Unaligned __attribute__((vector_size(4 * sizeof(int32_t)), aligned(4)));
};
template <>
struct LaneVector<8> {
  using Type = int32_t __attribute__((vector_size(8 * sizeof(int32_t))));
  using Unsigned = uint32_t __attribute__((vector_size(8 * sizeof(uint32_t))));
  typedef int32_t Unaligned __attribute__((vector_size(8 * sizeof(int32_t)), aligned(4)));
};
template <>
struct LaneVector<16> {
  using Type = int32_t __attribute__((vector_size(16 * sizeof(int32_t))));
  using Unsigned = uint32_t __attribute__((vector_size(16 * sizeof(uint32_t))));
  typedef int32_t Unaligned __attribute__((vector_size(16 * sizeof(int32_t)), aligned(4)));
};

template <int32_t W>
using Lanes = typename LaneVector<W>::Type;

// The same lanes taken as unsigned numbers, and back: the bits unchanged.
template <int32_t W>
using UnsignedLanes = typename LaneVector<W>::Unsigned;

template <int32_t W>
inline UnsignedLanes<W> toUnsigned(Lanes<W> lanes) {
  return reinterpret_cast<UnsignedLanes<W>>(lanes);
}

template <int32_t W>
inline Lanes<W> toSigned(UnsignedLanes<W> lanes) {
  return reinterpret_cast<Lanes<W>>(lanes);
}

static_assert(alignof(LaneVector<4>::Unaligned) == alignof(int32_t) &&
              alignof(LaneVector<8>::Unaligned) == alignof(int32_t) &&
              alignof(LaneVector<16>::Unaligned) == alignof(int32_t));

// Vectors are read and written at any 32-bit number's place, aligned or not, as 32-bit numbers.
// Such a store may change only 32-bit numbers, so the compiler keeps in registers the pointers
// and sizes that the loops read through references; after a copy of bytes (memcpy), which may
// change anything, it loaded them again. Narrow lines took 4 % more instructions.
template <int32_t W>
inline Lanes<W> loadLanes(const int32_t* from) {
  return *reinterpret_cast<const typename LaneVector<W>::Unaligned*>(from);
}
template <int32_t W>
inline Lanes<W> loadLanes(const uint32_t* from) {
  return loadLanes<W>(reinterpret_cast<const int32_t*>(from));
}

template <int32_t W>
inline void storeLanes(int32_t* to, Lanes<W> lanes) {
  *reinterpret_cast<typename LaneVector<W>::Unaligned*>(to) = lanes;
}

// Lane i holds first + i.
template <int32_t W>
inline Lanes<W> countingLanes(int32_t first) {
  Lanes<W> lanes;
  for (int32_t i = 0; i < W; ++i) lanes[i] = first + i;
  return lanes;
}

// The sum of the lanes, halving the vector each step.
inline int32_t sumOfLanes(Lanes<4> lanes) {
  const Lanes<4> pairs = lanes + __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1);
  return pairs[0] + pairs[1];
}
inline int32_t sumOfLanes(Lanes<8> lanes) {
  return sumOfLanes(__builtin_shufflevector(lanes, lanes, 0, 1, 2, 3) +
                    __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7));
}
inline int32_t sumOfLanes(Lanes<16> lanes) {
  return sumOfLanes(__builtin_shufflevector(lanes, lanes, 0, 1, 2, 3, 4, 5, 6, 7) +
                    __builtin_shufflevector(lanes, lanes, 8, 9, 10, 11, 12, 13, 14, 15));
}

}  // namespace kelvo
