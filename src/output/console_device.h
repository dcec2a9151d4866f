// The DOS device CON opened as a file: its bytes go to the text console at the cursor.
#pragma once

#include <string_view>

namespace kelvo {

struct ConsoleState;

// Writes what a program sends to CON. The console ends a line at CR and at LF alike, while a
// file's line end is the pair CR LF: the LF of such a pair is the same line end, so a report
// sent to CON keeps its single spacing. `afterCr` carries the pair across calls.
void writeConsoleDevice(ConsoleState& console, std::string_view bytes, bool& afterCr);

}  // namespace kelvo
