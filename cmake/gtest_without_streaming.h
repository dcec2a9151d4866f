// Forced into GoogleTest's own sources when a build compiles them (the arm64 cross build, linked
// statically for qemu-user): without streaming results to a socket GoogleTest calls no
// getaddrinfo, which static glibc would warn about at every link.
#pragma once
#include "gtest/internal/gtest-port.h"
#undef GTEST_CAN_STREAM_RESULTS_
