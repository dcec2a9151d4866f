#include "analysis/part_boundary.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "memory_byte_source.h"
#include "record_rules.h"

namespace kelvo {
namespace {

using namespace std::string_literals;

std::vector<std::string> linesOf(std::string_view data) {
  rules::Reader reader(data);
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  return lines;
}

// Files of the bytes the reading rules look at, CR LF CR runs and 00h before CR among them.
std::string randomLines(std::mt19937& random, size_t size) {
  const std::string pieces[] = {"\r", "\n", "\r\n", "\n\r", "\0\r"s, "a", "bc,d", "\r\n\r", "\n\n"};
  std::string data;
  while (data.size() < size) data += pieces[random() % std::size(pieces)];
  return data;
}

// Wherever a part is made to begin, the lines read from there alone are the last lines of the
// whole file: the same text, in the same order.
TEST(PartBoundary, APartReadAloneMakesTheLinesOfTheWholeFile) {
  std::mt19937 random(17);
  for (int round = 0; round < 40; ++round) {
    const std::string data = randomLines(random, 400);
    MemoryByteSource source(data);
    const std::vector<std::string> whole = linesOf(data);
    std::map<int64_t, bool> checked;
    for (int64_t from = 0; from <= static_cast<int64_t>(data.size()); ++from) {
      const int64_t start = partStart(source, from, static_cast<int64_t>(data.size()));
      if (start == NO_PART_START || checked.count(start) != 0) continue;
      checked[start] = true;
      ASSERT_GE(start, from);
      const std::vector<std::string> part = linesOf(std::string_view(data).substr(start));
      ASSERT_LE(part.size(), whole.size());
      EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.end() - part.size()))
          << "round " << round << ", part from " << start;
    }
    EXPECT_GT(checked.size(), 10u);
  }
}

// The first CR at or after `from` and before `to` that follows no LF; the LF after it is the
// line end's.
TEST(PartBoundary, FindsTheFirstSureLineEnd) {
  struct Case {
    std::string data;
    int64_t from, to, start;
  };
  const Case cases[] = {
      {"ab\rcd\r", 0, 99, 3},
      {"ab\r\ncd\r", 1, 99, 4},
      {"\rab", 0, 99, 1},                 // the file's first byte has no byte before
      {"a\n\rb\rc", 0, 99, 5},            // the CR after LF is a character
      {"a\n\rb\rc", 2, 99, 5},            // also when the LF lies before `from`
      {"a\0\rb"s, 2, 99, 3},              // 00h is the byte before
      {"ab\rcd\r", 3, 5, NO_PART_START},  // the CR at 5 lies past `to`
      {"abcd", 0, 99, NO_PART_START},
      {"ab\r", 0, 99, 3},  // at the end, with no LF to take
  };
  for (const Case& c : cases) {
    MemoryByteSource source(c.data);
    EXPECT_EQ(partStart(source, c.from, c.to), c.start) << c.data << " from " << c.from;
  }
  // A CR beyond the first read's buffer, and an LF behind a CR that ends a read.
  std::string far(40000, 'x');
  far[20000] = '\r';
  far[20001] = '\n';
  MemoryByteSource source(far);
  EXPECT_EQ(partStart(source, 5, 40000), 20002);
  far[16383] = '\r';
  far[16384] = '\n';
  EXPECT_EQ(partStart(source, 1, 40000), 16385);
}

}  // namespace
}  // namespace kelvo
