// The report's worked example: SAMPLE.TXT, three records, positions 1 (1 to 3), 2 (0 to 1)
// and 3 (0 to 3), fewest fields 1, written on 7 March 1994 at 09:15:02 — 243 bytes.
#pragma once

#include <string>

#include "analysis/field_length_table.h"

namespace kelvo {

inline const std::string WORKED_EXAMPLE_REPORT =
    "Log of:  SAMPLE.TXT\r\n"
    "03-07-1994  09:15:02\r\n"
    "\r\n"
    "Records Read:        3\r\n"
    "\r\n"
    "   1:  Size Min:      1    Max:      3\r\n"
    "   2:  Size Min:      0    Max:      1\r\n"
    "   3:  Size Min:      0    Max:      3\r\n"
    "\r\n"
    "Min Fields:    1 Max Fields:    3\r\n"
    "End of Report\r\n";

inline FieldLengthTable workedExampleTable() {
  return FieldLengthTable{.maxLen = {0, 3, 1, 3},
                          .minLen = {MIN_LEN_START, 1, 0, 0},
                          .fewestFields = 1,
                          .mostFields = 3};
}

}  // namespace kelvo
