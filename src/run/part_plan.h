// How a large input file is read in parts, one thread per processor the process may use.
#pragma once

#include <cstdint>

namespace kelvo {

struct PartPlan {
  // Each part holds the lines from about this many bytes on: enough that merging a part and
  // starting a thread on it cost next to nothing beside reading it, few enough that the threads
  // end together.
  int64_t partBytes = int64_t{8} * 1024 * 1024;
  int threads = 1;  // 1: the input is read in order, with no parts
};

}  // namespace kelvo
