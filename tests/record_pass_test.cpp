// The line reader and the field splitter walking the classifier's masks, on every classifier
// target, against the reading and splitting rules taken literally (record_rules.h): the same
// records, field lengths, held bytes and failures, wherever the blocks break.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/vector_target.h"
#include "memory_byte_source.h"
#include "record_rules.h"

namespace kelvo {

void PrintTo(const VectorTarget& target, std::ostream* out) { *out << target.name; }

namespace {

const std::string DELIMITERS[] = {",", "||", "", "\"", "\r", "ab", "a", "\n", std::string(1, '\0')};

// Random bytes rich in everything the rules look at: line ends, 00h, quotes, delimiter bytes,
// now and then a 1Ah; stretches of plain letters so that lines and fields cross mask words.
std::string randomData(std::mt19937& random, size_t size) {
  const char alphabet[] = {'a', 'b', ',', '|', '"', '\r', '\r', '\n', '\0', 'x', '\xff'};
  std::string data;
  while (data.size() < size) {
    switch (random() % 6) {
      case 0: data.append(random() % 150, 'x'); break;
      case 1: data += "\"a,b||\""; break;
      default: data += alphabet[random() % sizeof alphabet];
    }
  }
  if (random() % 8 == 0) data[random() % data.size()] = '\x1a';
  return data;
}

class RecordPass : public ::testing::TestWithParam<VectorTarget> {
 protected:
  void SetUp() override { useVectorTarget(GetParam()); }
  void TearDown() override { useVectorTarget(vectorTargets().back()); }
};

TEST_P(RecordPass, AgreesWithTheRulesOnRandomBytesWhereverTheBlocksBreak) {
  std::mt19937 random(17);
  for (int round = 0; round < 400; ++round) {
    const std::string data = randomData(random, 1 + random() % 700);
    const std::string& delimiter = DELIMITERS[round % std::size(DELIMITERS)];
    const int64_t settings = round % 5 == 0 ? STRING_SPACE - 300 - random() % 600 : 12;
    const rules::Outcome expected = rules::run(data, delimiter, settings);
    for (size_t chunk : {size_t{1}, size_t{63}, size_t{64}, size_t{1} << 20}) {
      MemoryByteSource source(data, chunk);
      ASSERT_EQ(rules::runReader(source, delimiter, settings), expected)
          << "round " << round << " in chunks of " << chunk;
    }
    auto randomChunks = MemoryByteSource::withRandomChunks(data, round);
    ASSERT_EQ(rules::runReader(randomChunks, delimiter, settings), expected) << "round " << round;
  }
}

// Lines of up to a few thousand bytes over several megabytes, some of up to 20,000 (as long as
// the string space lets a line be split beside the held texts of the one before), so that they
// cross the reader's own blocks; the run ends with a line over MAX_LINE.
TEST_P(RecordPass, AgreesWithTheRulesAcrossLargeBlocks) {
  std::mt19937 random(23);
  std::string data;
  while (data.size() < (3u << 20)) {
    const size_t length = random() % 8 == 0 ? 10000 + random() % 10000 : random() % 3000;
    const size_t begin = data.size();
    while (data.size() - begin < length) {
      const char* const pieces[] = {"abc", "d", ",", ",\"q,r\"", "|", "||"};
      data += pieces[random() % std::size(pieces)];
    }
    if (random() % 5 == 0) data += '\0';
    data += random() % 3 == 0 ? "\r" : "\r\n";
  }
  data += std::string(MAX_LINE + 1, 'z');
  for (const std::string& delimiter : {std::string(","), std::string("||")}) {
    const rules::Outcome expected = rules::run(data, delimiter, 12);
    ASSERT_GT(expected.records.size(), 500u);
    ASSERT_EQ(expected.failure, ILLEGAL_FUNCTION_CALL);
    MemoryByteSource whole(data);
    EXPECT_EQ(rules::runReader(whole, delimiter, 12), expected);
    auto randomChunks = MemoryByteSource::withRandomChunks(data, 5);
    EXPECT_EQ(rules::runReader(randomChunks, delimiter, 12), expected);
  }
}

std::string targetName(const ::testing::TestParamInfo<VectorTarget>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, RecordPass, ::testing::ValuesIn(vectorTargets()), targetName);

}  // namespace
}  // namespace kelvo
