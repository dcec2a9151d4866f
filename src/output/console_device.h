// DOS's console device: what a program writes to CON goes to the text console at the cursor.
#pragma once

#include <string_view>

namespace kelvo {

struct ConsoleState;

// Writes bytes as DOS's console device takes them: CR returns to column 1 of the row, LF moves
// down a row in the same column (scrolling as the console does), so a CR LF pair is one line
// end; every other byte is shown as its glyph, under the console's wrapping.
void writeConsoleDevice(ConsoleState& console, std::string_view bytes);

}  // namespace kelvo
