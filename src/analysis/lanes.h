// Vectors of 32-bit lanes in the compiler's vector types, for the steps that take a record's
// fields in one go (field_cut.h, field_length_table.h). A step of N lanes runs as N / W vectors
// of W lanes, W the widest the record loops' copy has (loop_copies.h): GCC turns a vector wider
// than the processor's into a lane at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace kelvo {

// The lanes of the vectors every processor has (SSE2, NEON).
constexpr int32_t PLAIN_LANES = 4;

// GCC does not take a vector size that depends on a template parameter.
template <int32_t W>
struct LaneVector;
template <>
struct LaneVector<4> {
  using Type = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
};
template <>
struct LaneVector<8> {
  using Type = int32_t __attribute__((vector_size(8 * sizeof(int32_t))));
};
template <>
struct LaneVector<16> {
  using Type = int32_t __attribute__((vector_size(16 * sizeof(int32_t))));
};

template <int32_t W>
using Lanes = typename LaneVector<W>::Type;

// Vectors are read and written at any 32-bit number's place, aligned or not.
template <int32_t W>
inline Lanes<W> loadLanes(const void* from) {
  Lanes<W> lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

template <int32_t W>
inline void storeLanes(void* to, Lanes<W> lanes) {
  std::memcpy(to, &lanes, sizeof lanes);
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
