// The reader notes whether the line that broke MAX_LINE held LF bytes among its first MAX_LINE + 1
// kept bytes (the ones read when it broke the limit): only then does the run advise converting
// the file's line ends. However the reads cut the file into blocks, the answer is the same.
#include <gtest/gtest.h>

#include <string>

#include "analysis/line_reader.h"
#include "analysis/string_space.h"
#include "base/limits.h"
#include "failure_of.h"
#include "memory_byte_source.h"

namespace kelvo {
namespace {

struct LongLineCase {
  std::string input;
  FailureCode failure;
  bool heldLineFeed;
};

class LongLine : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLine, NotesAnLfInTheLineThatFailed) {
  const LongLineCase& c = GetParam();
  for (MemoryByteSource source : {MemoryByteSource::withRandomChunks(c.input, 1),
                                  MemoryByteSource(c.input, 7), MemoryByteSource(c.input)}) {
    LineReader reader;
    openInput(reader, source);
    EXPECT_EQ(failureOf([&] {
                while (!inputAtEnd(reader)) readLine(reader, StringSpace{});
              }),
              c.failure);
    EXPECT_EQ(reader.longLineHeldLineFeed, c.heldLineFeed);
  }
}

// `before` kept bytes of x, an LF, and x bytes to a line well past MAX_LINE; 00h bytes in front,
// which are dropped and do not count.
std::string lineFeedAt(size_t before, size_t dropped = 0) {
  return std::string(dropped, '\0') + std::string(before, 'x') + "\n" +
         std::string(MAX_LINE + 6000 - before, 'x') + "\r\n";
}

const std::string LF_LINES = [] {
  std::string s;
  while (s.size() <= MAX_LINE) s += "a,b,c\n";
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    LineReader, LongLine,
    ::testing::Values(LongLineCase{LF_LINES, ILLEGAL_FUNCTION_CALL, true},  // LF ends only, no CR
                      LongLineCase{LF_LINES + "\r", ILLEGAL_FUNCTION_CALL,
                                   true},  // one CR at the end
                      LongLineCase{std::string(MAX_LINE + 1, 'x'), ILLEGAL_FUNCTION_CALL, false},
                      LongLineCase{"a\nb\r" + std::string(MAX_LINE + 1, 'x') + "\r",
                                   ILLEGAL_FUNCTION_CALL, false},
                      LongLineCase{std::string(MAX_LINE, 'x') + "\r\n" + std::string(MAX_LINE, 'y'),
                                   NO_FAILURE, false},
                      // The LF as the kept byte that breaks the limit, and one byte later: a
                      // whole block holds both, blocks of 7 bytes end before the later one.
                      LongLineCase{lineFeedAt(MAX_LINE), ILLEGAL_FUNCTION_CALL, true},
                      LongLineCase{lineFeedAt(MAX_LINE, 300), ILLEGAL_FUNCTION_CALL, true},
                      LongLineCase{lineFeedAt(MAX_LINE + 1), ILLEGAL_FUNCTION_CALL, false},
                      LongLineCase{lineFeedAt(33500), ILLEGAL_FUNCTION_CALL, false}));

}  // namespace
}  // namespace kelvo
