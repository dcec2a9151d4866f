// The line reader over arbitrary bytes handed out in chunks of fuzzer-chosen sizes, against a
// reference that takes one byte at a time by the reading rules: CR or CR LF ends a line unless
// the CR directly follows an LF of the line, LF never ends one, 00h is dropped (but still counts
// as the byte before a CR), the first 1Ah ends the input, and a line keeps at most the limit.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/line_reader.h"
#include "base/failure.h"
#include "base/limits.h"
#include "fuzz_input.h"
#include "memory_byte_source.h"

namespace kelvo::fuzz {
namespace {

// What a run over the file gives: its lines in order, then the failure that ended it (0: none).
struct Outcome {
  std::vector<std::string> lines;
  int failure = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome readAll(std::string_view data, std::string_view sizes, int64_t otherTexts) {
  std::vector<size_t> chunks;
  for (char size : sizes) chunks.push_back(static_cast<uint8_t>(size));
  MemoryByteSource source(data, std::move(chunks));
  LineReader reader;
  Outcome outcome;
  openInput(reader, source);
  try {
    while (!inputAtEnd(reader)) {
      const std::string_view line = readLine(reader, StringSpace{otherTexts});
      expect(line == currentLine(reader), "readLine returns currentLine");
      outcome.lines.emplace_back(line);
    }
    expect(inputAtEnd(reader), "the end state stays on");
  } catch (const Failure& failure) {
    outcome.failure = failure.code;
  }
  closeInput(reader);
  expect(!source.readAfterClose, "no read after close");
  expect(source.closed, "closeInput closes the source");
  return outcome;
}

// The reference: one byte at a time with a one-byte step back.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string_view data) : data_(data.substr(0, data.find('\x1a'))) {}

  std::optional<char> take() {
    if (at_ == data_.size()) return std::nullopt;
    return data_[at_++];
  }
  void stepBack() { --at_; }
  bool atEnd() const { return at_ == data_.size(); }

 private:
  std::string_view data_;
  size_t at_ = 0;
};

Outcome referenceReadAll(std::string_view data, int64_t otherTexts) {
  const int64_t space = STRING_SPACE - otherTexts;
  const size_t limit = static_cast<size_t>(std::min<int64_t>(space, MAX_LINE));
  const int tooLong = space < MAX_LINE ? 14 : 5;
  ReferenceReader reader(data);
  Outcome outcome;
  while (!reader.atEnd()) {
    std::string line;
    char before = '\0';
    for (std::optional<char> byte = reader.take(); byte; byte = reader.take()) {
      const char c = *byte;
      if (c == '\r' && before != '\n') {
        const std::optional<char> next = reader.take();
        if (next && *next != '\n') reader.stepBack();
        break;
      }
      if (c != '\0') line += c;
      before = c;
    }
    if (line.size() > limit) {
      outcome.failure = tooLong;
      return outcome;
    }
    outcome.lines.push_back(line);
  }
  return outcome;
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: a count byte, that many chunk sizes (0: all the reader asks for), two bytes choosing
// how much of the string space the other texts take, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  const std::string_view sizes = input.bytes(input.byte() % 16);
  const int64_t otherTexts = STRING_SPACE - static_cast<int64_t>(input.number(2));
  const std::string_view file = input.rest();
  fuzz::expect(fuzz::readAll(file, sizes, otherTexts) == fuzz::referenceReadAll(file, otherTexts),
               "line reader and reference disagree");
  return 0;
}
