// The failure code an action raises, for tests.
#pragma once

#include "base/failure.h"

namespace kelvo {

// Runs `action` and returns the code of the Failure it raised, or 0 when it raised none.
int failureOf(auto&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

}  // namespace kelvo
