// The field splitter: cuts one line into fields at the delimiter text. A field that begins with
// a double quote runs to the next double quote, delimiters inside it included.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/classified_text.h"
#include "analysis/record_fields.h"

namespace kelvo {

// Splits `line` at `delimiter` into `fields`: fieldCount (at least 1) and the lengths of fields
// 1 to fieldCount; lengths above fieldCount stay as earlier records left them, and heldBytes
// follows every change. Texts are only measured, never copied.
// Fails with 14 when the line, its working copy, the held field texts and `settingsBytes` (the
// settings texts) do not fit the string space together, and with 5 when a quoted field has no
// closing quote.
void splitRecord(std::string_view line, std::string_view delimiter, RecordFields& fields,
                 int64_t settingsBytes);

// The same for a line the line reader has classified already (classifiedLine), at the
// delimiter it was classified for: the fields are found by walking its masks.
void splitRecord(const ClassifiedText& line, RecordFields& fields, int64_t settingsBytes);

}  // namespace kelvo
