#include "analysis/field_splitter.h"

#include <cstring>

#include "analysis/byte_finder.h"
#include "base/failure.h"

namespace kelvo {

namespace {

constexpr char QUOTE = '"';

// The first place at or after `from` where the whole delimiter lies before `end`, or nullptr.
// An empty text holds nothing; an empty delimiter is found at `from` itself. A one-character
// delimiter goes to the line's ByteFinder (no library call per field).
const char* findDelimiter(const char* from, const char* end, std::string_view delimiter,
                          ByteFinder& finder) {
  if (from == end) return nullptr;
  if (delimiter.size() == 1) return finder.next(from);
  const std::string_view rest(from, end - from);
  const size_t at = rest.find(delimiter);
  return at == std::string_view::npos ? nullptr : from + at;
}

}  // namespace

void splitRecord(std::string_view line, std::string_view delimiter, RecordFields& fields,
                 StringSpace& space) {
  // The line and the rest still to split (a full copy at first) beside every held field text.
  const int64_t lineBytes = static_cast<int64_t>(line.size());
  if (2 * lineBytes > roomLeft(space)) raiseFailure(OUT_OF_STRING_SPACE);

  // A line of n bytes has at most n + 1 fields: making room once keeps the per-field work free
  // of size checks (pipeline_bench: 5 % faster on typical and narrow lines). New positions
  // hold no text yet.
  if (fields.fieldLength.size() < line.size() + 2) fields.fieldLength.resize(line.size() + 2, 0);
  const char* rest = line.data();
  const char* const end = rest + line.size();
  ByteFinder finder(rest, end, delimiter.empty() ? '\0' : delimiter[0]);
  // The lengths and their sum are kept in locals while the line is cut, so the sum stays in a
  // register. With the ByteFinder, pipeline_bench (medians of three on a noisy 2-core VM): wide
  // 400 -> 440 MB/s, typical 550 -> 610 MB/s, narrow unchanged.
  int32_t* const held = fields.fieldLength.data();
  int64_t heldBytes = space.heldBytes;
  auto hold = [&](int32_t position, int32_t length) {
    heldBytes += length - held[position];
    held[position] = length;
  };
  int32_t count = 0;
  do {
    ++count;
    const char* stop;
    if (rest < end && *rest == QUOTE) {
      stop = static_cast<const char*>(std::memchr(rest + 1, QUOTE, end - rest - 1));
      if (stop == nullptr) {
        space.heldBytes = heldBytes;
        raiseFailure(ILLEGAL_FUNCTION_CALL);
      }
      hold(count, static_cast<int32_t>(stop - rest - 1));
      rest = end - stop > 2 ? stop + 2 : end;  // the character after the closing quote is dropped
    } else {
      stop = findDelimiter(rest, end, delimiter, finder);
      if (stop == nullptr) stop = end;
      hold(count, static_cast<int32_t>(stop - rest));
      rest = stop == end ? end : stop + 1;  // only the delimiter's first character is dropped
    }
  } while (rest < end);
  space.heldBytes = heldBytes;
  fields.fieldCount = count;
}

}  // namespace kelvo
