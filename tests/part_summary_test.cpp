// A part's summary against the reading and splitting rules taken literally (record_rules.h), on
// every vector target: the count, the table, the lengths held last, the string space its records
// needed and the failure, whether a record was taken with the others of its block or alone.
#include "analysis/part_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "every_target.h"
#include "memory_byte_source.h"
#include "record_rules.h"

namespace kelvo {
namespace {

// Lines of 1 to 30 fields of up to 12 bytes, CR LF or CR ended, some quoted around the delimiter;
// now and then a field of thousands of bytes, held on while shorter records follow, or a line of
// one long field after one of one short field, so that it is taken with the records before it:
// the space it needs then depends on texts held from records well before it.
std::string exportLike(std::mt19937& random, size_t bytes) {
  std::string data;
  while (data.size() < bytes) {
    const unsigned kind = random() % 60;
    if (kind == 0) {
      data += "x\r\n" + std::string(12000 + random() % 12000, 'w');
    } else {
      const unsigned fields = 1 + random() % 30;
      for (unsigned field = 1; field <= fields; ++field) {
        if (field > 1) data += ',';
        if (kind == 1 && field == fields) {
          data += std::string(3000 + random() % 9000, 'h');
        } else if (random() % 8 == 0) {
          data += "\"a,b\"";
        } else if (random() % 16 == 0) {
          data += random() % 2 == 0 ? "\"a\"\"b\"" : "x\"y";  // quotes that do not pair up
        } else {
          data += std::string(random() % 13, 'x');
        }
      }
    }
    data += random() % 4 == 0 ? "\r" : "\r\n";
  }
  // Short lines whose quotes do not pair up and whose last field is quoted, at the end: the
  // last record's field count is in the summary.
  if (random() % 2 == 0) {
    for (int line = 0; line < 3; ++line) data += "x\"y,\"a,b\"\r\n";
  }
  return data;
}

// What a summary of the whole input must hold, from the rules' records: the table as folding
// them one by one builds it, the length each position held last, and the most string space a
// record took, its line twice and the texts held before it.
struct Expected {
  int64_t records = 0;
  int32_t fewestFields = FEWEST_FIELDS_START;
  std::vector<int32_t> maxLen{0};
  std::vector<int32_t> minLen{0};
  std::vector<int32_t> lastLength{0};
  int32_t lastFieldCount = 0;
  int64_t spaceNeeded = 0;
};

Expected fromRules(const rules::Outcome& outcome) {
  Expected expected;
  int64_t heldBefore = 0;
  for (const rules::Record& record : outcome.records) {
    const auto count = static_cast<int32_t>(record.lengths.size());
    const auto most = static_cast<int32_t>(expected.maxLen.size()) - 1;
    if (count > most) {
      expected.maxLen.resize(static_cast<size_t>(count) + 1, 0);
      expected.minLen.resize(static_cast<size_t>(count) + 1, MIN_LEN_START);
      expected.lastLength.resize(static_cast<size_t>(count) + 1, 0);
    }
    for (int32_t i = 1; i <= count; ++i) {
      const int32_t length = record.lengths[static_cast<size_t>(i) - 1];
      expected.maxLen[i] = std::max(expected.maxLen[i], length);
      expected.minLen[i] = std::min(expected.minLen[i], length);
      expected.lastLength[i] = length;
    }
    for (auto i = static_cast<size_t>(count) + 1; i < expected.minLen.size(); ++i) {
      expected.minLen[i] = 0;
    }
    expected.fewestFields = std::min(expected.fewestFields, count);
    expected.lastFieldCount = count;
    expected.spaceNeeded =
        std::max(expected.spaceNeeded, 2 * static_cast<int64_t>(record.line.size()) + heldBefore);
    heldBefore = record.heldBytes;
    ++expected.records;
  }
  return expected;
}

TEST(PartSummary, AgreesWithTheRulesWhereverRecordsAreTakenTogether) {
  forEveryTarget([] {
    std::mt19937 random(41);
    for (int round = 0; round < 12; ++round) {
      const std::string data = exportLike(random, 200'000 + random() % 200'000);
      const int64_t settings = round % 3 == 0 ? 2000 + random() % 8000 : 12;
      const rules::Outcome outcome = rules::run(data, ",", settings);
      MemoryByteSource source(data, size_t{1} << 20);
      LineReader reader;
      RecordFields fields;
      PartSummary summary;
      openInput(reader, source, ",");
      int failure = 0;
      try {
        summarizePart(reader, fields, settings, summary);
      } catch (const Failure& caught) {
        failure = caught.code;
      }
      ASSERT_EQ(failure, outcome.failure) << "round " << round;
      if (failure != 0) continue;
      const Expected expected = fromRules(outcome);
      const FieldLengthTable& table = summary.table;
      const auto most = static_cast<int32_t>(expected.maxLen.size()) - 1;
      ASSERT_EQ(summary.records, expected.records) << "round " << round;
      ASSERT_EQ(table.mostFields, most) << "round " << round;
      EXPECT_EQ(table.fewestFields, expected.fewestFields) << "round " << round;
      EXPECT_EQ(summary.lastFieldCount, expected.lastFieldCount) << "round " << round;
      EXPECT_EQ(summary.spaceNeeded, expected.spaceNeeded) << "round " << round;
      for (int32_t i = 1; i <= most; ++i) {
        EXPECT_EQ(table.maxLen[i], expected.maxLen[i]) << "round " << round << ", position " << i;
        EXPECT_EQ(table.minLen[i], expected.minLen[i]) << "round " << round << ", position " << i;
        EXPECT_EQ(summary.lastLength[i], expected.lastLength[i])
            << "round " << round << ", position " << i;
      }
    }
  });
}

}  // namespace
}  // namespace kelvo
