#include "analysis/byte_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kelvo {
namespace {

// Every find, from every start, agrees with a plain search: across window edges, in the
// stretch under 64 bytes at the end, and when finds go back to an earlier place.
TEST(ByteFinder, AgreesWithAPlainSearchFromEveryPlace) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string line(random() % 300, 'a');
    for (char& c : line) c = "a,,b\0"[random() % 5];
    const char* begin = line.data();
    const char* end = begin + line.size();
    ByteFinder finder(begin, end, ',');
    for (const char* from = begin; from <= end; from += 1 + random() % 3) {
      const size_t plain = line.find(',', static_cast<size_t>(from - begin));
      const char* expected = plain == std::string::npos ? nullptr : begin + plain;
      ASSERT_EQ(finder.next(from), expected) << "length " << line.size() << " from "
                                             << (from - begin);
    }
    ByteFinder again(begin, end, ',');
    for (size_t from : {line.size() / 2, size_t{0}, line.size()}) {
      const size_t plain = line.find(',', from);
      EXPECT_EQ(again.next(begin + from), plain == std::string::npos ? nullptr : begin + plain);
    }
  }
}

}  // namespace
}  // namespace kelvo
