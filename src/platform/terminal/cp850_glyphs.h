// The glyphs the terminal shows for the console's code page 850 bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvo {

// The character shown for a cell byte: the PC's graphic symbols for 0 to 31 (0 shows blank)
// and 127, ASCII for 32 to 126, code page 850 for 128 to 255, except the soft hyphen F0h,
// which terminals may draw zero-width and so is shown as a hyphen (U+2010). Every glyph is one
// printable, single-width character: no control character or escape ever comes from a cell.
char32_t cp850CodePoint(uint8_t byte);

// The same glyph as UTF-8 bytes (1 to 3 bytes).
std::string_view cp850Glyph(uint8_t byte);

// The code page 850 byte of a typed character of 80h or above (U+00AD and U+2010 both give
// F0h), or -1 when code page 850 has no such character. ASCII is not looked up here.
int cp850ByteFor(char32_t codePoint);

}  // namespace kelvo
