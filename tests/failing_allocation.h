// The test program's allocations can be made to fail as when memory has run out: it replaces
// operator new (run_driver_test.cpp) with one that consults these.
#pragma once

#include <atomic>

namespace kelvo {

// The program's next allocation, on any thread, fails.
extern std::atomic<bool> failNextAllocation;
// Allocations that failed so far.
extern std::atomic<int> allocationsFailed;
// This thread's next `allocations` allocations succeed and the one after them fails; -1: none
// fails.
void failAllocationAfter(int allocations);
// This thread has an allocation still to fail (failAllocationAfter).
bool allocationFailurePending();

}  // namespace kelvo
