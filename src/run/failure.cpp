/*
 * Gives each failure code its fixed message and raises failures as Failure exceptions carrying the
 * code.
 */
#include "run/failure.h"

namespace kelvo {

// The exception carries only the code; failureMessage turns it into text where it is caught.
void raiseFailure(int code) { throw Failure{code}; }

std::string_view failureMessage(int code) {
  switch (code) {
    case 0: return "";
    case 5: return "Illegal function call";
    case 14: return "Out of string space";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 80: return "Feature removed";
    // Any code without a case, negatives included, falls here; only 0 gives the empty message.
    default: return "Unprintable error";
  }
}

}  // namespace kelvo
