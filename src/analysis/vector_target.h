// The vector code for each kind of processor: the byte classifier's, the search for field ends'
// and which copy of the record loops runs, chosen together once at start for the processor the
// program runs on, the widest it has (or the widest up to the build's KELVO_MAX_VECTOR_TARGET).
#pragma once

#include <vector>

#include "analysis/byte_classifier.h"
#include "analysis/field_ends.h"

namespace kelvo {

// The copies of the record loops (loop_copies.h): their inline vector code compiled for plain
// processors, for AVX2 and for AVX-512.
enum class LoopCopy { Plain, Avx2, Avx512 };

struct VectorTarget {
  const char* name;
  ClassifyWords classify;
  FindFieldEnds findFieldEnds;
  GatherLinePlaces gatherLinePlaces;  // the gathering of findFieldEnds, for one line
  LoopCopy loops;
};

namespace detail {
extern VectorTarget chosenTarget;
}  // namespace detail

// The target the classifier and the splitter use now.
inline const VectorTarget& currentVectorTarget() { return detail::chosenTarget; }

// Every target compiled in that this processor runs (up to the build's cap), the plain one first
// and the one chosen at start last.
std::vector<VectorTarget> vectorTargets();

// Makes the classifier and the splitter use `target` from now on (tests run every target
// through the same checks).
void useVectorTarget(const VectorTarget& target);

}  // namespace kelvo
