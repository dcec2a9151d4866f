// The field splitter over arbitrary lines and delimiters, on every vector target, against the
// splitting rules taken literally (tests/record_rules.h), with the string space accounted around
// them.
#include <string>
#include <vector>

#include "analysis/field_splitter.h"
#include "analysis/vector_target.h"
#include "base/failure.h"
#include "base/limits.h"
#include "fuzz_input.h"
#include "record_rules.h"

namespace kelvo::fuzz {
namespace {

const std::vector<VectorTarget> TARGETS = vectorTargets();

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
    return OUT_OF_STRING_SPACE;
  }
  const int count = rules::split(line, delimiter, fields.fieldText);
  if (count < 0) return -count;
  fields.fieldCount = count;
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

// Input: a byte whose two low bits give the delimiter's length (0 to 3) and whose others the
// vector target, the delimiter's bytes, two bytes choosing how much of the string space the
// settings take, then lines separated by FFh, split in turn as the records of a run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.byte();
  useVectorTarget(fuzz::TARGETS[(choice / 4) % fuzz::TARGETS.size()]);
  const std::string delimiter(input.bytes(choice % 4));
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
