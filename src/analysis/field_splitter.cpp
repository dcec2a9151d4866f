#include "analysis/field_splitter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "analysis/byte_classifier.h"
#include "base/failure.h"

namespace kelvo {

namespace {

constexpr char QUOTE = '"';

// A line with a one-byte delimiter other than the double quote, whose quotes all pair up at
// field edges: each opening quote stands at a field start (the line's start or after a
// delimiter outside the pairs) and each closing one before such a delimiter or the line's end.
// Then the splitting rules come down to this: the delimiters outside the pairs end the fields,
// and a quoted field loses its two quotes. The line is cut a mask word at a time, with no test
// per field:
// - a quote at a field start (after any delimiter) is taken for an opening one, any other for
//   a closing one; the closing bits less the opening ones, subtracted as one number across the
//   words, set the bits from each opening quote to its closing one;
// - the line qualifies when those stretches start and end exactly at the quotes (so the quotes
//   alternate, opening first, and the last one closes) and a delimiter or the line's end
//   follows each closing quote;
// - the places of the delimiters outside the stretches are gathered into `stops` (cutRoom
//   entries), and each field is the gap between two, less its quotes when it opens with one.
// Returns false, with nothing changed, for any other line (a quote inside a field, a delimiter
// just before a closing quote, a quote left open).
bool cutPairedQuotes(const ClassifiedText& line, FieldCut& cut, uint32_t* stops, int64_t& held) {
  const size_t first = line.begin / 64;
  const size_t last = (line.end - 1) / 64;  // the line is not empty: it holds a quote
  const uint64_t lastInLine =
      line.end % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (line.end % 64)) - 1;
  uint64_t inLine = ~uint64_t{0} << (line.begin % 64);
  // Bit 0 of each carry: bit 63 of the word before, shifted in.
  uint64_t afterDelimiter = uint64_t{1} << (line.begin % 64);  // the line's start opens a field
  uint64_t afterClosing = 0;
  uint64_t stretchCarry = 0;
  uint64_t borrow = 0;
  uint64_t misfit = 0;
  // Each place is kept doubled, plus one when a closing quote stands just before it: the field
  // it ends was quoted and loses its two quotes. stops[0] stands for a delimiter just before
  // the line, so that field 1 is a gap like the rest.
  stops[0] = static_cast<uint32_t>(2 * line.begin - 2);
  uint32_t* stop = stops + 1;
  for (size_t word = first;; ++word) {
    if (word == last) inLine &= lastInLine;
    const uint64_t quotes = line.quotes[word] & inLine;
    const uint64_t delimiters = line.delimiters[word] & inLine;
    const uint64_t opening = quotes & ((delimiters << 1) | afterDelimiter);
    const uint64_t closing = quotes ^ opening;
    const uint64_t difference = closing - opening;
    const uint64_t stretches = difference - borrow;  // from each opening quote to its closing one
    borrow = static_cast<uint64_t>(closing < opening) | static_cast<uint64_t>(difference < borrow);
    const uint64_t afterClose = (closing << 1) | afterClosing;
    misfit |= (stretches ^ ((stretches << 1) | stretchCarry) ^ quotes) |
              (afterClose & inLine & ~delimiters);
    const auto base = static_cast<uint32_t>(word * 128);
    for (uint64_t bits = delimiters & ~stretches; bits != 0; bits &= bits - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(bits));
      *stop++ = base + 2 * at + static_cast<uint32_t>((afterClose >> at) & 1);
    }
    afterDelimiter = delimiters >> 63;
    afterClosing = closing >> 63;
    stretchCarry = stretches >> 63;
    if (word == last) break;
    inLine = ~uint64_t{0};
  }
  // A stretch still open at the line's end (past a word's last bit, where no edge is seen)
  // does not pair up either.
  if ((misfit | borrow | stretchCarry) != 0) return false;
  // The field after the last delimiter, unless that delimiter closes the line.
  const auto end = static_cast<uint32_t>(line.end);
  const bool lastField = (stop[-1] >> 1) + 1 != end || stop == stops + 1;
  *stop = 2 * end + static_cast<uint32_t>(line.bytes[line.end - 1] == QUOTE);
  stop += static_cast<int>(lastField);
  const auto count = static_cast<int32_t>(stop - stops - 1);
  int32_t* const length = cut.first;
  int32_t replaced = 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Places count modulo 2^31 (stops[0] stands for -1 for a line at the start of its buffer).
    const int32_t from = static_cast<int32_t>(stops[i]) >> 1;
    const auto to = static_cast<int32_t>(stops[i + 1]);
    replaced += length[i];
    length[i] = (to >> 1) - from - 1 - 2 * (to & 1);
    kept += length[i];
  }
  cut.replaced += replaced;
  cut.next = cut.first + count;
  held = kept;
  return true;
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

// Any line, field by field by the splitting rules as they stand: a line at an empty delimiter
// or one of several bytes, and a line whose quotes the paired cut does not take. Returns the
// bytes the fields hold.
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

void splitQuotedRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space) {
  FieldCut cut{fields.fieldLength.data() + 1};
  int64_t held;
  if (line.delimiter[0] == QUOTE || !cutPairedQuotes(line, cut, fields.stops.data(), held)) {
    held = cutByTheRules(line, cut, space);
  }
  fields.fieldCount = cut.count();
  space.heldBytes += held - cut.replaced;
}

void splitAnyRecord(const ClassifiedText& line, RecordFields& fields, StringSpace& space) {
  // The line and the rest still to split (a full copy at first) beside every held field text.
  const auto lineBytes = static_cast<int64_t>(line.end - line.begin);
  if (2 * lineBytes > roomLeft(space)) raiseFailure(OUT_OF_STRING_SPACE);
  // Making room once keeps the per-field work free of size checks. New positions hold no text
  // yet.
  const size_t room = cutRoom(static_cast<size_t>(lineBytes));
  if (fields.fieldLength.size() < room) fields.fieldLength.resize(room, 0);
  if (fields.stops.size() < room) fields.stops.resize(room);
  fields.lineRoom = std::min(fields.fieldLength.size(), fields.stops.size()) - 1;

  if (line.delimiter.size() == 1 && anyBit(line.quotes, line.begin, line.end)) {
    splitQuotedRecord(line, fields, space);
    return;
  }
  FieldCut cut{fields.fieldLength.data() + 1};
  const int64_t held = line.delimiter.size() == 1 ? cutAtDelimiters(line, cut, fields.stops.data())
                                                  : cutByTheRules(line, cut, space);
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
