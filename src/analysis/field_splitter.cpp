#include "analysis/field_splitter.h"

#include <bit>
#include <cstring>

#include "analysis/byte_classifier.h"
#include "base/failure.h"

namespace kelvo {

namespace {

constexpr char QUOTE = '"';

// A line with a one-byte delimiter and double quotes: a field that begins with a double quote
// runs to the next quote bit, and the byte after that quote is dropped; any other field runs to
// the next delimiter bit, which is dropped. The delimiter bits of the current mask word stay in
// a register from field to field; only a quoted field moves the walk to a new place. Returns the
// bytes the fields hold.
int64_t cutAroundQuotes(const ClassifiedText& line, FieldCut& cut, StringSpace& space) {
  const size_t end = line.end;  // the line is not empty: it holds a quote
  const size_t last = end / 64;
  const uint64_t lastBits = (uint64_t{1} << (end % 64)) - 1;
  size_t rest = line.begin;  // where the part not yet split begins; always inside the line
  size_t word = 0;
  uint64_t bits = 0;
  int64_t dropped = 0;
  auto walkFrom = [&](size_t at) {
    word = at / 64;
    bits = line.delimiters[word] & (~uint64_t{0} << (at % 64));
    if (word == last) bits &= lastBits;
  };
  walkFrom(rest);
  for (;;) {
    if (line.bytes[rest] == QUOTE) {
      const size_t closing = nextBit(line.quotes, rest + 1, end);
      if (closing == end) {
        // The fields cut so far are held.
        space.heldBytes += static_cast<int64_t>(rest - line.begin) - dropped - cut.replaced;
        raiseFailure(ILLEGAL_FUNCTION_CALL);
      }
      cut.take(closing - rest - 1);
      rest = closing + 2;  // the byte after the closing quote is dropped
      dropped += rest <= end ? 3 : 2;
      if (rest >= end) break;
      walkFrom(rest);
      continue;
    }
    while (bits == 0) {
      if (word == last) {
        cut.take(end - rest);
        return static_cast<int64_t>(end - line.begin) - dropped;
      }
      bits = line.delimiters[++word];
      if (word == last) bits &= lastBits;
    }
    const size_t stop = 64 * word + static_cast<unsigned>(std::countr_zero(bits));
    bits &= bits - 1;
    cut.take(stop - rest);
    ++dropped;
    rest = stop + 1;  // a delimiter that closes the line opens no field after it
    if (rest >= end) break;
  }
  return static_cast<int64_t>(end - line.begin) - dropped;
}

// The first place at or after `from` where the whole delimiter lies inside the line, or the
// line's end. An empty delimiter is found at `from` itself, inside the line; a longer one is
// compared whole wherever its first byte stands.
size_t nextDelimiter(const ClassifiedText& line, size_t from) {
  const std::string_view delimiter = line.delimiter;
  if (delimiter.empty()) return from;
  size_t at = nextBit(line.delimiters, from, line.end);
  while (at + delimiter.size() <= line.end &&
         std::memcmp(line.bytes + at + 1, delimiter.data() + 1, delimiter.size() - 1) != 0) {
    at = nextBit(line.delimiters, at + 1, line.end);
  }
  return at + delimiter.size() <= line.end ? at : line.end;
}

// A line with an empty delimiter or one of several bytes, field by field by the splitting rules
// as they stand. Returns the bytes the fields hold.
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

void splitAnyRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space) {
  // The line and the rest still to split (a full copy at first) beside every held field text.
  const auto lineBytes = static_cast<int64_t>(line.end - line.begin);
  if (2 * lineBytes > roomLeft(space)) raiseFailure(OUT_OF_STRING_SPACE);
  // A line of n bytes has at most n + 1 fields: making room once keeps the per-field work free
  // of size checks. New positions hold no text yet.
  const size_t room = static_cast<size_t>(lineBytes) + 2;
  if (fields.fieldLength.size() < room) fields.fieldLength.resize(room, 0);
  if (fields.stops.size() < room) fields.stops.resize(room);

  FieldCut cut{fields.fieldLength.data() + 1};
  int64_t held;
  if (line.delimiter.size() != 1) {
    held = cutByTheRules(line, cut, space);
  } else if (nextBit(line.quotes, line.begin, line.end) != line.end) {
    held = cutAroundQuotes(line, cut, space);
  } else {
    held = cutAtDelimiters(line, cut, fields.stops.data());
  }
  fields.fieldCount = cut.count();
  space.heldBytes += held - cut.replaced;
}

void splitRecord(std::string_view line, std::string_view delimiter, RecordFields& fields,
                 StringSpace& space) {
  ByteMasks masks;
  classifyInto(masks, line.data(), line.size(), delimiter.empty() ? '\0' : delimiter[0]);
  splitAnyRecord(ClassifiedText{line.data(), masks.delimiters.data(), masks.quotes.data(), 0,
                                line.size(), delimiter},
                 fields, space);
}

}  // namespace kelvo
