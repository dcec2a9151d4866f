// Failures: a failing step raises its failure code at once; only the failure trap catches it.
// This file is the one list of the failure codes and their messages.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvo {

// The failure codes the program can raise (16-bit numbers of the DOS program).
enum FailureCode : int16_t {
  NO_FAILURE = 0,
  ILLEGAL_FUNCTION_CALL = 5,
  OUT_OF_STRING_SPACE = 14,
  DEVICE_TIMEOUT = 24,
  DEVICE_FAULT = 25,
  OUT_OF_PAPER = 27,
  BAD_FILE_NAME_OR_NUMBER = 52,
  FILE_NOT_FOUND = 53,
  BAD_FILE_MODE = 54,
  DEVICE_IO_ERROR = 57,
  DISK_FULL = 61,
  INPUT_PAST_END = 62,
  BAD_FILE_NAME = 64,
  TOO_MANY_FILES = 67,
  DEVICE_UNAVAILABLE = 68,
  PERMISSION_DENIED = 70,
  DISK_NOT_READY = 71,
  DISK_MEDIA_ERROR = 72,
  ACCESS_ERROR = 75,
  PATH_NOT_FOUND = 76,
  FEATURE_REMOVED = 80,
};

// One row of the failure table: a code and the message the trap shows for it.
struct FailureEntry {
  FailureCode code;
  std::string_view message;
};

// Every failure code with its message, in ascending code order.
std::span<const FailureEntry> failureTable();

// The message of a code without one of its own.
constexpr std::string_view UNPRINTABLE_ERROR = "Unprintable error";

// The messages of the plain failure report for failures of the platform itself.
constexpr std::string_view OUT_OF_MEMORY = "Out of memory";
constexpr std::string_view INTERNAL_ERROR = "Internal error";

// A failure of the run, named by its failure code. Thrown by raiseFailure and caught only by
// the failure trap at the top of the run.
struct Failure {
  FailureCode code;
};

// Raises the failure with the given code; never returns.
[[noreturn]] void raiseFailure(FailureCode code);

// The fixed message of a failure code: "" for 0, UNPRINTABLE_ERROR for a code without one.
std::string_view failureMessage(int code);

}  // namespace kelvo
