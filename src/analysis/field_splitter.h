// The field splitter: cuts one line into fields at the delimiter text. A field that begins with
// a double quote runs to the next double quote, delimiters inside it included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/classified_text.h"
#include "analysis/field_cut.h"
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
// delimiter it was classified for: cut from the field ends of its buffer where it can be, else
// field by field by the rules.
void splitAnyRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space);

// splitAnyRecord for a line not cut from its buffer's field ends (it has none, or its quotes do
// not pair up at field edges), with room for its fields and for the line and its working copy:
// cut by the rules (rule_ends.h) where its field ends were found, else field by field.
void splitByTheRules(const ClassifiedText& line, RecordFields& fields, StringSpace& space);

// Whether a line of `lineBytes` bytes is cut inline, beside what the string space has room for
// (`room`): the lengths have room for its fields (RecordFields::lineRoom), and the string space
// for the line and its working copy.
inline bool cutHasRoom(size_t lineBytes, size_t lineRoom, int64_t room) {
  return lineBytes < lineRoom && 2 * static_cast<int64_t>(lineBytes) <= room;
}

// splitAnyRecord, with the commonest line (cut from its field ends, with room for its fields)
// taken inline without its checks, its lanes in vectors of W (lanes.h).
template <int32_t W>
inline void splitRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space) {
  const size_t lineBytes = line.end - line.begin;
  if (line.fieldEnds != nullptr && cutHasRoom(lineBytes, fields.lineRoom, roomLeft(space))) {
    FieldCut cut{fields.fieldLength.data() + 1};
    if (cutAtFieldEnds<W>(line, cut, space.heldBytes)) {
      fields.fieldCount = cut.count();
    } else {
      splitByTheRules(line, fields, space);
    }
    return;
  }
  splitAnyRecord(line, fields, space);
}

}  // namespace kelvo
