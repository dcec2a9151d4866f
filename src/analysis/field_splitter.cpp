#include "analysis/field_splitter.h"

#include <bit>
#include <cstring>

#include "analysis/byte_classifier.h"
#include "base/limits.h"
#include "base/failure.h"

namespace kelvo {

namespace {

constexpr char QUOTE = '"';

// The lengths of the fields cut so far, written straight into RecordFields with the sum of the
// held texts kept in a register.
struct Held {
  int32_t* length;
  int64_t bytes;
  void hold(int32_t position, size_t fieldLength) {
    const auto value = static_cast<int32_t>(fieldLength);
    bytes += value - length[position];
    length[position] = value;
  }
};

// A line with a one-byte delimiter and no double quote: every delimiter bit ends a field, so
// the fields are the gaps between the bits, taken a mask word at a time. A delimiter that
// closes the line opens no field after it. Returns the number of fields.
int32_t cutAtDelimiters(const ClassifiedText& line, Held& held) {
  int32_t count = 0;
  size_t field = line.begin;  // where the field being cut begins
  size_t word = line.begin / 64;
  const size_t last = line.end / 64;
  uint64_t bits = line.delimiters[word] & (~uint64_t{0} << (line.begin % 64));
  for (;;) {
    if (word == last) bits &= (uint64_t{1} << (line.end % 64)) - 1;
    for (; bits != 0; bits &= bits - 1) {
      const size_t at = 64 * word + static_cast<size_t>(std::countr_zero(bits));
      held.hold(++count, at - field);
      field = at + 1;
    }
    if (word == last) break;
    bits = line.delimiters[++word];
  }
  if (field < line.end || count == 0) held.hold(++count, line.end - field);
  return count;
}

// The first place at or after `from` where the whole delimiter lies inside the line, or the
// line's end. An empty delimiter is found at `from` itself, inside the line; a longer one is
// compared whole wherever its first byte stands.
size_t nextDelimiter(const ClassifiedText& line, size_t from) {
  const std::string_view delimiter = line.delimiter;
  if (delimiter.empty()) return from;
  size_t at = nextBit(line.delimiters, from, line.end);
  while (delimiter.size() > 1 && at + delimiter.size() <= line.end &&
         std::memcmp(line.bytes + at + 1, delimiter.data() + 1, delimiter.size() - 1) != 0) {
    at = nextBit(line.delimiters, at + 1, line.end);
  }
  return at + delimiter.size() <= line.end ? at : line.end;
}

// Any line, field by field by the splitting rules: a field that begins with a double quote runs
// to the next quote bit, and the byte after that quote is dropped; any other field runs to the
// next delimiter, of which only the first byte is dropped. Returns the number of fields.
int32_t cutByTheRules(const ClassifiedText& line, Held& held, RecordFields& fields) {
  int32_t count = 0;
  size_t rest = line.begin;  // where the part not yet split begins
  do {
    ++count;
    if (rest < line.end && line.bytes[rest] == QUOTE) {
      const size_t closing = nextBit(line.quotes, rest + 1, line.end);
      if (closing == line.end) {
        fields.heldBytes = held.bytes;
        raiseFailure(ILLEGAL_FUNCTION_CALL);
      }
      held.hold(count, closing - rest - 1);
      rest = closing + 2;
    } else {
      const size_t stop = nextDelimiter(line, rest);
      held.hold(count, stop - rest);
      rest = stop + 1;
    }
  } while (rest < line.end);
  return count;
}

}  // namespace

void splitRecord(const ClassifiedText& line, RecordFields& fields, int64_t settingsBytes) {
  // The line and the rest still to split (a full copy at first) beside every held field text.
  const auto lineBytes = static_cast<int64_t>(line.end - line.begin);
  if (settingsBytes + 2 * lineBytes + fields.heldBytes > STRING_SPACE) raiseFailure(OUT_OF_STRING_SPACE);

  // A line of n bytes has at most n + 1 fields: making room once keeps the per-field work free
  // of size checks. New positions hold no text yet.
  const size_t room = static_cast<size_t>(lineBytes) + 2;
  if (fields.fieldLength.size() < room) fields.fieldLength.resize(room, 0);
  Held held{fields.fieldLength.data(), fields.heldBytes};
  const bool plain = line.delimiter.size() == 1 && nextBit(line.quotes, line.begin, line.end) == line.end;
  fields.fieldCount = plain ? cutAtDelimiters(line, held) : cutByTheRules(line, held, fields);
  fields.heldBytes = held.bytes;
}

void splitRecord(std::string_view line, std::string_view delimiter, RecordFields& fields,
                 int64_t settingsBytes) {
  ByteMasks masks;
  classifyInto(masks, line.data(), line.size(), delimiter.empty() ? '\0' : delimiter[0]);
  splitRecord(ClassifiedText{line.data(), masks.delimiters.data(), masks.quotes.data(), 0,
                             line.size(), delimiter},
              fields, settingsBytes);
}

}  // namespace kelvo
