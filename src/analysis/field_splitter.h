// The field splitter: cuts one line into fields at the delimiter text. A field that begins with
// a double quote runs to the next double quote, delimiters inside it included.
#pragma once

#include <string_view>

#include "analysis/record_fields.h"
#include "analysis/string_space.h"

namespace kelvo {

// Splits `line` at `delimiter` into `fields`: fieldCount (at least 1) and the lengths of fields
// 1 to fieldCount; lengths above fieldCount stay as earlier records left them, and
// space.heldBytes follows every change. Texts are only measured, never copied.
// Fails with 14 when the line and its working copy do not fit the string space beside what
// `space` holds (checked before anything changes), and with 5 when a quoted field has no
// closing quote.
void splitRecord(std::string_view line, std::string_view delimiter, RecordFields& fields,
                 StringSpace& space);

}  // namespace kelvo
