// The record loops are compiled once for each copy of LoopCopy (vector_target.h): the inline
// code of the reader, the splitter and the table is the same source, and each copy computes
// their lanes in the widest vectors its processors have. A loop is a class with a static
// template `run<W>`, W the lanes of those vectors (lanes.h); runLoopCopy runs the copy that the
// vector target in use names. Each copy's own inline code is flattened into it, so that it is
// compiled for that copy's processors.
#pragma once

#include "analysis/lanes.h"
#include "analysis/vector_code.h"
#include "analysis/vector_target.h"

namespace kelvo {

namespace detail {

template <class Loop, class... Args>
[[gnu::flatten]] auto runPlainCopy(Args&... args) {
  return Loop::template run<PLAIN_LANES>(args...);
}

#if defined(__x86_64__)
// GCC must not clone these: a clone is compiled without the target's features and left its
// inline code as calls.
#if defined(__clang__)
#define KELVO_LOOP_COPY(features) [[gnu::target(features), gnu::flatten]]
#else
#define KELVO_LOOP_COPY(features) [[gnu::target(features), gnu::flatten, gnu::noclone]]
#endif

template <class Loop, class... Args>
KELVO_LOOP_COPY(KELVO_AVX2_TARGET)
auto runAvx2Copy(Args&... args) {
  return Loop::template run<8>(args...);
}

template <class Loop, class... Args>
KELVO_LOOP_COPY(KELVO_AVX512_TARGET)
auto runAvx512Copy(Args&... args) {
  return Loop::template run<16>(args...);
}
#endif

}  // namespace detail

// Runs Loop::run(args...) in the copy of the vector target in use.
template <class Loop, class... Args>
auto runLoopCopy(Args&... args) {
#if defined(__x86_64__)
  switch (currentVectorTarget().loops) {
    case LoopCopy::Avx2: return detail::runAvx2Copy<Loop>(args...);
    case LoopCopy::Avx512: return detail::runAvx512Copy<Loop>(args...);
    case LoopCopy::Plain: break;
  }
#endif
  return detail::runPlainCopy<Loop>(args...);
}

}  // namespace kelvo
