// The field splitter: cuts one line into fields at the delimiter text. A field that begins with
// a double quote runs to the next double quote, delimiters inside it included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/classified_text.h"
#include "analysis/field_cut.h"
#include "analysis/inline_cuts.h"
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

// The same for a line the line reader has classified already (classifiedLine), at the
// delimiter it was classified for: the fields are found by walking its masks.
void splitAnyRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space);

// splitAnyRecord for a line at a one-byte delimiter that holds a double quote, once the string
// space is checked and room made for its fields (cutRoom).
void splitQuotedRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space);

// splitAnyRecord, with the commonest lines (a one-byte delimiter, room for their fields) taken
// without its checks and cut inline by Cuts when it takes them (inline_cuts.h); else
// those without a double quote by cutAtDelimiters.
template <class Cuts = PlainCuts>
inline void splitRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space) {
  const size_t lineBytes = line.end - line.begin;
  if (line.delimiter.size() == 1 && lineBytes < fields.lineRoom &&
      2 * static_cast<int64_t>(lineBytes) <= roomLeft(space)) {
    FieldCut cut{fields.fieldLength.data() + 1};
    int64_t held = 0;
    if (!Cuts::cut(line, cut, held)) {
      if (anyBit(line.quotes, line.begin, line.end)) {
        splitQuotedRecord(line, fields, space);
        return;
      }
      held = cutAtDelimiters<Cuts>(line, cut, fields.stops.data());
    }
    fields.fieldCount = cut.count();
    space.heldBytes += held - cut.replaced;
    return;
  }
  splitAnyRecord(line, fields, space);
}

}  // namespace kelvo
