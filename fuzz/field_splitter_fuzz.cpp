// The field splitter over arbitrary lines and delimiters, against a reference written straight
// from the splitting rules with 1-based positions and a `rest` that is copied and cut.
#include <string>
#include <vector>

#include "analysis/field_splitter.h"
#include "base/failure.h"
#include "base/limits.h"
#include "fuzz_input.h"

namespace kelvo::fuzz {
namespace {

// Searching `text` for `pattern` from position `start` (from 1): the first position at which
// the whole pattern lies inside the text, or 0. An empty text holds nothing; an empty pattern
// is found at the start itself when the start lies inside the text.
size_t search(const std::string& text, size_t start, const std::string& pattern) {
  if (text.empty() || start > text.size()) return 0;
  for (size_t p = start; p + pattern.size() <= text.size() + 1; ++p) {
    if (text.compare(p - 1, pattern.size(), pattern) == 0) return p;
  }
  return 0;
}

// The reference's record fields: every text ever held, by position (entry 0 unused).
struct ReferenceFields {
  int fieldCount = 0;
  std::vector<std::string> fieldText = std::vector<std::string>(1);
};

int64_t heldBytes(const ReferenceFields& fields) {
  int64_t total = 0;
  for (const std::string& text : fields.fieldText) total += static_cast<int64_t>(text.size());
  return total;
}

// Splits one line; returns the failure code, or 0.
int referenceSplit(const std::string& line, const std::string& delimiter, ReferenceFields& fields,
                   int64_t settingsBytes) {
  if (settingsBytes + 2 * static_cast<int64_t>(line.size()) + heldBytes(fields) > STRING_SPACE) {
    return 14;
  }
  fields.fieldCount = 0;
  std::string rest = line;
  do {
    const size_t n = static_cast<size_t>(++fields.fieldCount);
    if (fields.fieldText.size() <= n) fields.fieldText.resize(n + 1);
    std::string& text = fields.fieldText[n];
    if (!rest.empty() && rest[0] == '"') {
      const size_t p = search(rest, 2, "\"");
      if (p == 0) return 5;
      text = rest.substr(1, p - 2);
      rest = p + 1 >= rest.size() ? "" : rest.substr(p + 1);
    } else {
      const size_t p = search(rest, 1, delimiter);
      if (p > 0) {
        text = rest.substr(0, p - 1);
        rest = rest.substr(p);
      } else {
        text = rest;
        rest.clear();
      }
    }
  } while (!rest.empty());
  return 0;
}

int split(std::string_view line, std::string_view delimiter, RecordFields& fields,
          StringSpace& space) {
  try {
    splitRecord(line, delimiter, fields, space);
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

void expectSame(const RecordFields& fields, const StringSpace& space,
                const ReferenceFields& reference) {
  expect(fields.fieldCount == reference.fieldCount, "field count");
  expect(space.heldBytes == heldBytes(reference), "held bytes");
  for (size_t i = 1; i < reference.fieldText.size(); ++i) {
    expect(i < fields.fieldLength.size(), "a held position is missing");
    expect(fields.fieldLength[i] == static_cast<int32_t>(reference.fieldText[i].size()),
           "field length");
  }
  for (size_t i = reference.fieldText.size(); i < fields.fieldLength.size(); ++i) {
    expect(fields.fieldLength[i] == 0, "a position never filled holds a length");
  }
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: the delimiter's length (0 to 3) and bytes, two bytes choosing how much of the string
// space the settings take, then lines separated by FFh, split in turn as the records of a run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  const std::string delimiter(input.bytes(input.byte() % 4));
  const int64_t settingsBytes = STRING_SPACE - static_cast<int64_t>(input.number(2));
  std::string_view lines = input.rest();
  RecordFields fields;
  StringSpace space{settingsBytes};
  fuzz::ReferenceFields reference;
  for (;;) {
    const size_t end = std::min(lines.find('\xff'), lines.size());
    const std::string line(lines.substr(0, end));
    const int failure = fuzz::split(line, delimiter, fields, space);
    fuzz::expect(failure == fuzz::referenceSplit(line, delimiter, reference, settingsBytes),
                 "failure code");
    if (failure != 0) return 0;  // the run ends here
    fuzz::expectSame(fields, space, reference);
    if (end == lines.size()) return 0;
    lines.remove_prefix(end + 1);
  }
}
