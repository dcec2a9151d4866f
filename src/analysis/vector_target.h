// The vector code for each kind of processor: the byte classifier's, the paired-quote cut's and
// which inline cuts the record loops take, chosen together once at start for the processor
// the program runs on, the widest it has.
#pragma once

#include <vector>

#include "analysis/byte_classifier.h"
#include "analysis/paired_quote_cut.h"

namespace kelvo {

struct VectorTarget {
  const char* name;
  ClassifyWords classify;
  PairedQuoteCut cutPairedQuotes;
  // The record loops take Avx512Cuts (inline_cuts.h), else PlainCuts.
  bool inlinesAvx512Cuts;
};

namespace detail {
extern VectorTarget chosenTarget;
}  // namespace detail

// The target the classifier and the splitter use now.
inline const VectorTarget& currentVectorTarget() { return detail::chosenTarget; }

// Every target compiled in that this processor runs, the plain one first and the one chosen at
// start last.
std::vector<VectorTarget> vectorTargets();

// Makes the classifier and the splitter use `target` from now on (tests run every target
// through the same checks).
void useVectorTarget(const VectorTarget& target);

}  // namespace kelvo
