#include "analysis/byte_classifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "every_target.h"
#include "failing_allocation.h"

namespace kelvo {
namespace {

TEST(ByteClassifier, StartsWithTheBestTargetAndOffersThePlainOne) {
  const std::vector<VectorTarget> targets = vectorTargets();
  EXPECT_STREQ(targets.front().name, "plain");
  EXPECT_STREQ(currentVectorTarget().name, targets.back().name);
  EXPECT_EQ(currentVectorTarget().classify, targets.back().classify);
  EXPECT_EQ(currentVectorTarget().findFieldEnds, targets.back().findFieldEnds);
  EXPECT_EQ(targets.front().loops, LoopCopy::Plain);
#if defined(KELVO_MAX_VECTOR_TARGET)
  // A build capped at a target offers none wider (on a processor that runs it, that one last).
  EXPECT_TRUE(std::none_of(targets.begin(), targets.end() - 1, [](const VectorTarget& target) {
    return std::string_view(target.name) == KELVO_MAX_VECTOR_TARGET;
  }));
#elif defined(__x86_64__)
  EXPECT_GE(targets.size(), 2u);  // SSE2 at least
  if (__builtin_cpu_supports("avx512vbmi2")) {
    EXPECT_STREQ(targets.back().name, "avx512vbmi2");
    EXPECT_EQ(targets.back().loops, LoopCopy::Avx512);
  }
#elif defined(__aarch64__)
  EXPECT_STREQ(targets.back().name, "neon");
#endif
}

// Every target marks exactly the bytes of each kind, for every length (so every position in a
// word and every partial last word), reads nothing past the end (the bytes sit at the very end
// of their allocation for AddressSanitizer to watch) and tells whether 00h or 1Ah occurs.
TEST(ByteClassifier, MarksEveryByteOfEachKindOnEveryTarget) {
  std::mt19937 random(3);
  const char alphabet[] = {'a', ',', '"', '\r', '\n', '\0', '\x1a', '\xff', '\x80', ' '};
  forEveryTarget([&] {
    for (size_t size = 0; size <= 200; ++size) {
      const size_t allocated = std::max<size_t>(size, 1);
      const auto bytes = std::make_unique<char[]>(allocated);
      char* const data = bytes.get() + allocated - size;
      bool rare = false;
      for (size_t i = 0; i < size; ++i) {
        data[i] = alphabet[random() % (size % 3 == 0 ? 4 : sizeof alphabet)];
        rare |= data[i] == '\0' || data[i] == '\x1a';
      }
      const char delimiter = alphabet[random() % sizeof alphabet];
      const size_t words = (size + 63) / 64;
      std::vector<uint64_t> lineEnds(words + 1, ~uint64_t{0}), delimiters(lineEnds),
          quotes(lineEnds);
      const MaskWords out{lineEnds.data(), delimiters.data(), quotes.data()};
      ASSERT_EQ(classifyBytes(data, size, delimiter, out), rare) << size;
      for (size_t i = 0; i < 64 * words; ++i) {
        const uint64_t bit = uint64_t{1} << (i % 64);
        const char c = i < size ? data[i] : 'a';
        const bool inside = i < size;
        ASSERT_EQ((lineEnds[i / 64] & bit) != 0, inside && (c == '\r' || c == '\0' || c == '\x1a'))
            << size << " at " << i;
        ASSERT_EQ((delimiters[i / 64] & bit) != 0, inside && c == delimiter) << size << " at " << i;
        ASSERT_EQ((quotes[i / 64] & bit) != 0, inside && c == '"') << size << " at " << i;
      }
      EXPECT_EQ(lineEnds[words], ~uint64_t{0}) << "wrote past the last word, size " << size;
    }
  });
}

// After classifying 128 bytes the word of bit 128 is there and clear, also where the masks held
// a longer stretch before.
TEST(ByteClassifier, KeepsTheWordOfTheEndValidAndClear) {
  ByteMasks masks;
  const std::string data(200, '"');
  classifyInto(masks, data.data(), 200, '"');
  classifyInto(masks, data.data(), 128, '"');
  ASSERT_GE(masks.quotes.size(), 3u);
  EXPECT_EQ(masks.quotes[1], ~uint64_t{0});
  EXPECT_EQ(masks.quotes[2], 0u);
  EXPECT_EQ(masks.delimiters[2], 0u);
  EXPECT_EQ(masks.lineEnds[2], 0u);
}

// Memory running out while the masks are made larger (after the first of the three) leaves them
// to be made larger again by the next call, which then classifies as on fresh masks: a reader
// that summarises parts goes on with the next part after one failed so.
TEST(ByteClassifier, MasksThatCouldNotGrowGrowAtTheNextCall) {
  const std::string data(1000, ',');
  ByteMasks masks;
  failAllocationAfter(1);
  EXPECT_THROW(classifyInto(masks, data.data(), data.size(), ','), std::bad_alloc);
  failAllocationAfter(-1);
  classifyInto(masks, data.data(), data.size(), ',');
  ByteMasks fresh;
  classifyInto(fresh, data.data(), data.size(), ',');
  const size_t words = data.size() / 64 + 1;
  for (const auto& [grown, expected] :
       {std::pair{&masks.lineEnds, &fresh.lineEnds},
        std::pair{&masks.delimiters, &fresh.delimiters}, std::pair{&masks.quotes, &fresh.quotes}}) {
    ASSERT_GE(grown->size(), words);
    EXPECT_TRUE(std::equal(grown->begin(), grown->begin() + words, expected->begin()));
  }
}

}  // namespace
}  // namespace kelvo
