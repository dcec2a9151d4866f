// The reader notes whether the line that broke MAX_LINE held LF bytes: only then does the run
// advise converting the file's line ends.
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
                                   NO_FAILURE, false}));

}  // namespace
}  // namespace kelvo
