// The key decoder over arbitrary terminal bytes: keys are one character or 00h and a scan
// code; how the bytes are cut into reads does not change the keys; the bytes held between reads
// stay shorter than the longest sequence; an expired sequence leaves nothing pending; a cursor
// position report found lies inside the bytes.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/terminal/key_decoder.h"

namespace kelvo::fuzz {
namespace {

std::vector<std::string> drain(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  for (std::string key = takeKey(decoder); !key.empty(); key = takeKey(decoder)) {
    expect(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "a key of another shape");
    keys.push_back(key);
  }
  return keys;
}

std::vector<std::string> decodeInReads(std::string_view bytes, std::string_view sizes) {
  KeyDecoder decoder;
  for (size_t turn = 0; !bytes.empty(); ++turn) {
    const size_t size =
        sizes.empty() ? bytes.size() : static_cast<uint8_t>(sizes[turn % sizes.size()]) % 8 + 1;
    decodeKeyBytes(decoder, bytes.substr(0, size));
    expect(decoder.pending.size() < 32, "more bytes held than the longest sequence");
    bytes.remove_prefix(std::min(size, bytes.size()));
  }
  expireKeySequence(decoder);
  expect(!keySequencePending(decoder), "bytes pending after the timeout");
  return drain(decoder);
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: a count byte, that many read sizes, then the bytes typed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  const std::string_view sizes = input.bytes(input.byte() % 16);
  const std::string_view bytes = input.rest();
  fuzz::expect(fuzz::decodeInReads(bytes, "") == fuzz::decodeInReads(bytes, sizes),
               "the keys depend on how the bytes were read");
  if (const auto report = findCursorReport(bytes)) {
    fuzz::expect(report->begin < report->end && report->end <= bytes.size(),
                 "report outside the bytes");
    fuzz::expect(report->row >= 0 && report->column >= 0, "negative report");
  }
  return 0;
}
