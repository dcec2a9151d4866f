#include "analysis/field_splitter.h"

#include <cstring>
#include <limits>

#include "analysis/byte_classifier.h"
#include "analysis/field_ends.h"
#include "analysis/mask_ops.h"
#include "analysis/rule_ends.h"
#include "base/failure.h"

namespace kelvo {

namespace {

constexpr char QUOTE = '"';

// The first place at or after `from` where the whole delimiter lies inside the line, or the
// line's end. An empty delimiter is found at `from` itself, inside the line; a longer one is
// compared whole wherever its first byte stands.
size_t nextDelimiter(const ClassifiedText& line, size_t from) {
  const std::string_view delimiter = line.delimiter;
  if (delimiter.empty()) return from;
  size_t at = nextBit(line.delimiters, from, line.end);
  if (delimiter.size() == 1) return at;  // its first byte is the whole of it
  while (at + delimiter.size() <= line.end &&
         std::memcmp(line.bytes + at + 1, delimiter.data() + 1, delimiter.size() - 1) != 0) {
    at = nextBit(line.delimiters, at + 1, line.end);
  }
  return at + delimiter.size() <= line.end ? at : line.end;
}

// Any line, field by field by the splitting rules as they stand: a line without field ends (at
// an empty delimiter, one of several bytes or the double quote, or holding a CR after an LF),
// and a line with a quoted field that has no closing quote, whose failure this raises. Returns
// the bytes the fields hold.
int64_t cutByTheRules(const ClassifiedText& line, FieldCut& cut, StringSpace& space) {
  size_t rest = line.begin;  // where the part not yet split begins
  int64_t held = 0;
  do {
    size_t length;
    if (rest < line.end && line.bytes[rest] == QUOTE) {
      const size_t closing = nextBit(line.quotes, rest + 1, line.end);
      if (closing == line.end) {
        space.heldBytes += held - cut.replaced;
        raiseFailure(ILLEGAL_FUNCTION_CALL);
      }
      length = closing - rest - 1;
      rest = closing + 2;
    } else {
      const size_t stop = nextDelimiter(line, rest);
      length = stop - rest;
      rest = stop + 1;
    }
    cut.take(length);
    held += static_cast<int64_t>(length);
  } while (rest < line.end);
  return held;
}

}  // namespace

void splitByTheRules(const ClassifiedText& line, RecordFields& fields, StringSpace& space) {
  FieldCut cut{fields.fieldLength.data() + 1};
  if (line.fieldEnds == nullptr ||
      cutAtRuleEnds<PLAIN_LANES>(line, 1, std::numeric_limits<int32_t>::max(), cut,
                                 fields.rulePlaces.data() + 1, space.heldBytes) == 0) {
    const int64_t held = cutByTheRules(line, cut, space);
    space.heldBytes += held - cut.replaced;
  }
  fields.fieldCount = cut.count();
}

void splitAnyRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space) {
  // The line and the rest still to split (a full copy at first) beside every held field text.
  const auto lineBytes = static_cast<int64_t>(line.end - line.begin);
  if (2 * lineBytes > roomLeft(space)) raiseFailure(OUT_OF_STRING_SPACE);
  // Making room once keeps the per-field work free of size checks. New positions hold no text
  // yet.
  const size_t room = cutRoom(static_cast<size_t>(lineBytes));
  if (fields.fieldLength.size() < room) fields.fieldLength.resize(room, 0);
  fields.rulePlaces.resize(fields.fieldLength.size() + GATHER_SLACK);
  fields.lineRoom = lineRoomIn(fields.fieldLength.size());

  FieldCut cut{fields.fieldLength.data() + 1};
  if (line.fieldEnds != nullptr && cutAtFieldEnds<PLAIN_LANES>(line, cut, space.heldBytes)) {
    fields.fieldCount = cut.count();
    return;
  }
  splitByTheRules(line, fields, space);
}

void splitRecord(std::string_view line, std::string_view delimiter, RecordFields& fields,
                 StringSpace& space) {
  ByteMasks masks;
  FieldEnds found;
  classifyInto(masks, line.data(), line.size(), delimiter.empty() ? '\0' : delimiter[0]);
  ClassifiedText text{line.data(), masks.delimiters.data(), masks.quotes.data(), 0, line.size(),
                      delimiter};
  text.fieldEnds = findLineFieldEnds(masks, line.size(), delimiter, found);
  splitAnyRecord(text, fields, space);
}

}  // namespace kelvo
