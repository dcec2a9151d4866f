// The test program's allocations can be made to fail as when memory has run out: it replaces
// operator new (run_driver_test.cpp) with one that consults these.
#pragma once

#include <atomic>

namespace kelvo {

// The program's next allocation, on any thread, fails.
extern std::atomic<bool> failNextAllocation;
// Allocations that failed so far.
extern std::atomic<int> allocationsFailed;
// This thread's allocations that succeed before one fails (-1: none fails).
extern thread_local int allocationsBeforeFailure;

}  // namespace kelvo
