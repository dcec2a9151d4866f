/*
 * Holds the failure table and looks codes up in it: raiseFailure throws the code as a Failure, and
 * failureMessage searches the table linearly, so lookup needs no particular order.
 */
#include "base/failure.h"

#include <algorithm>

namespace kelvo {

namespace {

constexpr FailureEntry FAILURES[] = {
    {ILLEGAL_FUNCTION_CALL, "Illegal function call"},
    {OUT_OF_STRING_SPACE, "Out of string space"},
    {DEVICE_TIMEOUT, "Device timeout"},
    {DEVICE_FAULT, "Device fault"},
    {OUT_OF_PAPER, "Out of paper"},
    {BAD_FILE_NAME_OR_NUMBER, "Bad file name or number"},
    {FILE_NOT_FOUND, "File not found"},
    {BAD_FILE_MODE, "Bad file mode"},
    {DEVICE_IO_ERROR, "Device I/O error"},
    {DISK_FULL, "Disk full"},
    {INPUT_PAST_END, "Input past end of file"},
    {BAD_FILE_NAME, "Bad file name"},
    {TOO_MANY_FILES, "Too many files"},
    {DEVICE_UNAVAILABLE, "Device unavailable"},
    {PERMISSION_DENIED, "Permission denied"},
    {DISK_NOT_READY, "Disk not ready"},
    {DISK_MEDIA_ERROR, "Disk-media error"},
    {ACCESS_ERROR, "Path/File access error"},
    {PATH_NOT_FOUND, "Path not found"},
    {FEATURE_REMOVED, "Feature removed"},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const FailureEntry> failureTable() { return FAILURES; }

void raiseFailure(FailureCode code) { throw Failure{code}; }

std::string_view failureMessage(int code) {
  // Code 0 means no failure, which has an empty message rather than the unprintable one.
  if (code == NO_FAILURE) return "";
  const auto found = std::find_if(std::begin(FAILURES), std::end(FAILURES),
                                  [code](const FailureEntry& entry) { return entry.code == code; });
  // Any code absent from the table, such as 1 or a negative number, gets UNPRINTABLE_ERROR.
  return found == std::end(FAILURES) ? UNPRINTABLE_ERROR : found->message;
}

}  // namespace kelvo
