// Runs a test body once with each vector target this processor runs.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "analysis/vector_target.h"

namespace kelvo {

// Runs `body` with each target in turn, then goes back to the one chosen at start.
template <class Body>
void forEveryTarget(Body body) {
  const std::vector<VectorTarget> targets = vectorTargets();
  for (const VectorTarget& target : targets) {
    useVectorTarget(target);
    SCOPED_TRACE(target.name);
    body();
  }
  useVectorTarget(targets.back());
}

}  // namespace kelvo
