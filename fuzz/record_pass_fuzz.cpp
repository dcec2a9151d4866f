// The line reader and the field splitter as the record loop drives them (the classifier's masks
// walked for line ends and field boundaries), over arbitrary bytes handed out in chunks of
// fuzzer-chosen sizes, with an arbitrary delimiter (one byte, several, or none) and classifier
// target, against the reading and splitting rules taken literally (tests/record_rules.h): the
// same records, field lengths, held bytes and failure.
#include <string>
#include <vector>

#include "analysis/vector_target.h"
#include "fuzz_input.h"
#include "memory_byte_source.h"
#include "record_rules.h"

namespace kelvo::fuzz {
namespace {

const std::vector<VectorTarget> TARGETS = vectorTargets();

}  // namespace
}  // namespace kelvo::fuzz

// Input: the classifier target, the delimiter's length (0 to 3) and bytes, a count byte and that
// many chunk sizes, two bytes choosing how much of the string space the settings leave, then
// the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  useVectorTarget(fuzz::TARGETS[input.byte() % fuzz::TARGETS.size()]);
  const std::string delimiter(input.bytes(input.byte() % 4));
  const std::string_view sizes = input.bytes(input.byte() % 16);
  const int64_t settingsBytes = STRING_SPACE - static_cast<int64_t>(input.number(2));
  const std::string_view file = input.rest();
  std::vector<size_t> chunks;
  for (const char chunk : sizes) chunks.push_back(static_cast<uint8_t>(chunk));
  MemoryByteSource source(file, std::move(chunks));
  fuzz::expect(rules::runReader(source, delimiter, settingsBytes) ==
                   rules::run(file, delimiter, settingsBytes),
               "the record pass and the rules disagree");
  return 0;
}
