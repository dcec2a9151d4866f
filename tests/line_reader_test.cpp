#include "analysis/line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/limits.h"
#include "memory_byte_source.h"

namespace kelvo {
namespace {

// Bytes written as words: CR, LF, NUL and ^Z name 0Dh, 0Ah, 00h and 1Ah; any other word is
// taken as it stands. "A LF CR B" is the four bytes A, 0Ah, 0Dh, B.
std::string bytes(const std::string& words) {
  std::istringstream in(words);
  std::string out, word;
  while (in >> word) {
    if (word == "CR")
      out += '\r';
    else if (word == "LF")
      out += '\n';
    else if (word == "NUL")
      out += '\0';
    else if (word == "^Z")
      out += '\x1a';
    else
      out += word;
  }
  return out;
}

// Every line the reader delivers from `data`, read as the run driver reads.
std::vector<std::string> readAll(MemoryByteSource& source, int64_t otherTexts = 0) {
  LineReader reader;
  openInput(reader, source);
  std::vector<std::string> lines;
  while (!inputAtEnd(reader)) lines.emplace_back(readLine(reader, StringSpace{otherTexts}));
  EXPECT_TRUE(inputAtEnd(reader));
  closeInput(reader);
  return lines;
}

std::vector<std::string> readAll(const std::string& data, size_t chunk) {
  MemoryByteSource source(data, chunk);
  return readAll(source);
}

// The reading rules taken one byte at a time, with a one-byte step back: the model the block
// scanning must agree with.
std::vector<std::string> modelLines(const std::string& data) {
  const size_t end = std::min(data.find('\x1a'), data.size());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < end) {
    std::string line;
    char before = 0;  // the byte of this line taken before the current one
    for (; at < end; before = data[at++]) {
      const char byte = data[at];
      if (byte == '\r' && before != '\n') {
        at += (at + 1 < end && data[at + 1] == '\n') ? 2 : 1;
        break;
      }
      if (byte != '\0') line += byte;
    }
    lines.push_back(line);
  }
  return lines;
}

const size_t CHUNKS[] = {1, 2, 3, 7, 1u << 20};

struct ReadCase {
  const char* input;
  std::vector<const char*> lines;
};

TEST(LineReader, DeliversTheLinesOfEveryByteLevelCase) {
  const ReadCase cases[] = {
      {"", {}},
      {"^Z", {}},
      {"^Z A CR LF", {}},
      {"A CR LF B CR LF", {"A", "B"}},
      {"A CR LF B", {"A", "B"}},
      {"CR LF", {""}},
      {"A CR LF CR LF B CR LF", {"A", "", "B"}},
      {"A CR B CR", {"A", "B"}},
      {"A CR CR LF B", {"A", "", "B"}},
      {"A LF B LF", {"A LF B LF"}},
      {"A LF CR B CR LF", {"A LF CR B"}},
      {"CR LF LF A CR LF", {"", "LF A"}},
      {"A LF NUL CR B", {"A LF", "B"}},
      {"A ^Z B CR LF", {"A"}},
      {"A CR LF ^Z C CR LF", {"A"}},
      {"A CR ^Z", {"A"}},
      {"A NUL B CR LF", {"A B"}},
      {"LF CR CR", {"LF CR"}},
      {"A CR LF CR", {"A", ""}},
      {"NUL NUL CR LF", {""}},
      {"NUL", {""}},
      {"A LF ^Z", {"A LF"}},
  };
  for (const ReadCase& c : cases) {
    std::vector<std::string> expected;
    for (const char* line : c.lines) expected.push_back(bytes(line));
    for (size_t chunk : CHUNKS) {
      EXPECT_EQ(readAll(bytes(c.input), chunk), expected) << c.input << " in chunks of " << chunk;
    }
  }
}

TEST(LineReader, PassesBlanksTabsAndQuotesOnUntouched) {
  EXPECT_EQ(readAll("  x  \r\n\t\"a\" \r\n", 3), (std::vector<std::string>{"  x  ", "\t\"a\" "}));
}

// Random bytes rich in CR, LF, 00h (and now and then 1Ah), read through sources that break
// the blocks at every size, must give the lines the byte-at-a-time rules give.
TEST(LineReader, AgreesWithTheByteRulesWhereverTheBlocksBreak) {
  std::mt19937 random(7);
  const char alphabet[] = {'a', 'a', 'a', 'b', '\r', '\r', '\n', '\n', '\0'};
  for (int round = 0; round < 300; ++round) {
    std::string data(random() % 200, 'a');
    for (char& byte : data) byte = alphabet[random() % sizeof alphabet];
    if (round % 10 == 0 && !data.empty()) data[random() % data.size()] = '\x1a';
    const std::vector<std::string> expected = modelLines(data);
    for (size_t chunk : CHUNKS) EXPECT_EQ(readAll(data, chunk), expected) << "round " << round;
    auto randomChunks = MemoryByteSource::withRandomChunks(data, round);
    EXPECT_EQ(readAll(randomChunks), expected) << "round " << round;
  }
}

// Megabytes of lines of every length up to a few thousand bytes, so that lines, line ends and
// 00h bytes meet the reader's own block boundaries in many ways.
TEST(LineReader, AgreesWithTheByteRulesAcrossLargeBlocks) {
  std::mt19937 random(11);
  const char* const ends[] = {"\r\n", "\r", "\n\r\r\n", "\0\r\n"};
  std::string data;
  while (data.size() < (3u << 20)) {
    data.append(random() % 3000, 'x');
    if (random() % 5 == 0) data += '\0';
    data += ends[random() % 4];
  }
  const std::vector<std::string> expected = modelLines(data);
  MemoryByteSource wholeBlocks(data);
  EXPECT_EQ(readAll(wholeBlocks), expected);
  auto randomChunks = MemoryByteSource::withRandomChunks(data, 3);
  EXPECT_EQ(readAll(randomChunks), expected);
}

TEST(LineReader, InputAtEndConsumesNothing) {
  const std::string data = bytes("A CR LF B");
  MemoryByteSource source(data, 1);
  LineReader reader;
  openInput(reader, source);
  EXPECT_FALSE(inputAtEnd(reader));
  EXPECT_FALSE(inputAtEnd(reader));
  EXPECT_EQ(readLine(reader, StringSpace{}), "A");
  EXPECT_FALSE(inputAtEnd(reader));
  EXPECT_EQ(readLine(reader, StringSpace{}), "B");
  EXPECT_TRUE(inputAtEnd(reader));
  EXPECT_EQ(currentLine(reader), "B");
}

TEST(LineReader, ReadsNothingBehindTheFirstEndOfFileByte) {
  const std::string data = bytes("A CR LF B ^Z C CR LF");
  MemoryByteSource source(data, 1);
  EXPECT_EQ(readAll(source), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(source.handedOut, 5u);  // up to and including the 1Ah
  EXPECT_TRUE(source.closed);
}

int failureOf(const std::string& data, size_t chunk, int64_t otherTexts) {
  MemoryByteSource source(data, chunk);
  try {
    readAll(source, otherTexts);
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

TEST(LineReader, ReadingAtTheEndFailsWith62) {
  for (const char* input : {"", "^Z x", "A CR LF"}) {
    const std::string data = bytes(input);
    MemoryByteSource source(data, 2);
    LineReader reader;
    openInput(reader, source);
    if (!inputAtEnd(reader)) readLine(reader, StringSpace{});
    try {
      readLine(reader, StringSpace{});
      ADD_FAILURE() << input;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, 62) << input;
    }
  }
}

struct LengthCase {
  std::string data;
  int64_t otherTexts;
  int failure;  // 0: read whole
};

TEST(LineReader, BoundsTheKeptBytesOfALine) {
  const std::string longest(MAX_LINE, 'x');
  const std::string withNuls = "\0\0" + longest.substr(1) + std::string(3, '\0') + "y";
  const int64_t room = STRING_SPACE - MAX_LINE;  // other texts that leave exactly MAX_LINE
  const LengthCase cases[] = {
      {longest + "\r\n", 0, 0},
      {longest + "x\r\n", 0, 5},
      {longest + "x", 0, 5},
      {longest + "x\x1a", 0, 5},
      {withNuls + "\r\n", 0, 0},  // dropped 00h bytes are not kept
      {withNuls + "z\r\n", 0, 5},
      {std::string(1000000, 'x'), 0, 5},
      {longest + "\r\n", room, 0},
      {longest + "x\r\n", room, 5},  // both limits passed at the same byte
      {longest + "\r\n", room + 1, 14},
      {std::string(100, 'x') + "\r\n", STRING_SPACE - 100, 0},
      {std::string(101, 'x') + "\r\n", STRING_SPACE - 100, 14},
      {"\r\n", STRING_SPACE, 0},
  };
  for (const LengthCase& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{4093}, size_t{1} << 20}) {
      EXPECT_EQ(failureOf(c.data, chunk, c.otherTexts), c.failure)
          << c.data.size() << " bytes beside " << c.otherTexts << " in chunks of " << chunk;
    }
  }
}

TEST(LineReader, DeliversALineOfMaxLineBytesWhole) {
  const std::string longest(MAX_LINE, 'q');
  EXPECT_EQ(readAll(longest + "\r\nz", 1u << 20), (std::vector<std::string>{longest, "z"}));
}

}  // namespace
}  // namespace kelvo
