#include "analysis/field_length_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/field_splitter.h"
#include "analysis/record_fields.h"

namespace kelvo {
namespace {

struct Table {
  FieldLengthTable table;
  RecordFields fields;
  StringSpace space;

  Table() { resetTable(table); }

  // Splits `line` at "," and folds it in.
  Table& add(const std::string& line) {
    splitRecord(line, ",", fields, space);
    addRecord<PLAIN_LANES>(table, fields);
    return *this;
  }
  // {minLen, maxLen} of a position.
  std::pair<int32_t, int32_t> at(int32_t position) const {
    return {table.minLen[position], table.maxLen[position]};
  }
  std::pair<int32_t, int32_t> counts() const { return {table.fewestFields, table.mostFields}; }
};

using MinMax = std::pair<int32_t, int32_t>;

TEST(FieldLengthTable, StartsFromTheStartValues) {
  Table t;  // an empty file folds nothing in
  EXPECT_EQ(t.counts(), MinMax(32000, 0));
  EXPECT_EQ(t.at(1), MinMax(32760, 0));
  EXPECT_EQ(t.at(MAX_FIELDS), MinMax(32760, 0));
}

TEST(FieldLengthTable, OneEmptyLine) {
  Table t;
  t.add("");
  EXPECT_EQ(t.counts(), MinMax(1, 1));
  EXPECT_EQ(t.at(1), MinMax(0, 0));
}

TEST(FieldLengthTable, ZeroesTheMinimumOfPositionsALaterRecordLacks) {
  Table t;
  t.add("ab,c");
  EXPECT_EQ(t.counts(), MinMax(2, 2));
  EXPECT_EQ(t.at(1), MinMax(2, 2));
  EXPECT_EQ(t.at(2), MinMax(1, 1));
  t.add("\"x,y\",,zzz");
  EXPECT_EQ(t.counts(), MinMax(2, 3));
  EXPECT_EQ(t.at(1), MinMax(2, 3));
  EXPECT_EQ(t.at(2), MinMax(0, 1));
  EXPECT_EQ(t.at(3), MinMax(3, 3));
  t.add("q");
  EXPECT_EQ(t.counts(), MinMax(1, 3));
  EXPECT_EQ(t.at(1), MinMax(1, 3));
  EXPECT_EQ(t.at(2), MinMax(0, 1));
  EXPECT_EQ(t.at(3), MinMax(0, 3));
}

TEST(FieldLengthTable, DoesNotZeroAPositionForRecordsBeforeItWasSeen) {
  Table t;
  t.add("aaa").add("b,cc");
  EXPECT_EQ(t.at(2), MinMax(2, 2));
  t.add("dddd");
  EXPECT_EQ(t.at(2), MinMax(0, 2));
  EXPECT_EQ(t.at(1), MinMax(1, 4));
}

TEST(FieldLengthTable, RecordsOfEqualCountsForceNoMinimumToZero) {
  Table t;
  t.add("aa,b,ccc").add("a,bbb,cc").add("aaa,bb,c");
  EXPECT_EQ(t.counts(), MinMax(3, 3));
  EXPECT_EQ(t.at(1), MinMax(1, 3));
  EXPECT_EQ(t.at(2), MinMax(1, 3));
  EXPECT_EQ(t.at(3), MinMax(1, 3));
}

TEST(FieldLengthTable, FirstRecordSetsFewestFieldsWhateverItsCount) {
  Table t;
  t.add(std::string(32100, ','));
  EXPECT_EQ(t.counts(), MinMax(32100, 32100));
  EXPECT_EQ(t.at(32100), MinMax(0, 0));
  t.add(std::string(32050, ','));
  EXPECT_EQ(t.counts(), MinMax(32050, 32100));
}

TEST(FieldLengthTable, GrowsPastAThousandPositions) {
  Table t;
  t.add(std::string(1500, ',') + "abc");
  EXPECT_EQ(t.counts(), MinMax(1501, 1501));
  EXPECT_EQ(t.at(1001), MinMax(0, 0));
  EXPECT_EQ(t.at(1501), MinMax(3, 3));
  t.add("xy");
  EXPECT_EQ(t.at(1), MinMax(0, 2));
  EXPECT_EQ(t.at(1501), MinMax(0, 3));
}

// The lengths and the table start position 1 on a cache line however they grow, so that the
// steps of lanes never split a line (their memory handed back from the same place: the sanitiser
// build checks it).
TEST(FieldLengthTable, PositionOneStartsACacheLineAsTheArraysGrow) {
  Table t;
  const auto startsLine = [](const PositionArray& entries) {
    return reinterpret_cast<uintptr_t>(entries.data() + 1) % 64 == 0;
  };
  for (const size_t fields : {1, 17, 1500, 20000}) {
    t.add(std::string(fields - 1, ','));
    EXPECT_TRUE(startsLine(t.fields.fieldLength) && startsLine(t.table.maxLen) &&
                startsLine(t.table.minLen))
        << fields << " fields";
  }
  const PositionArray copy = t.table.minLen;
  EXPECT_TRUE(startsLine(copy));
  EXPECT_EQ(copy, t.table.minLen);
}

// One wide record, then a great many short ones and a wide one again: the short records zero
// the wide positions once, and the minima stay right throughout.
TEST(FieldLengthTable, KeepsMinimaRightAfterAWideRecord) {
  FieldLengthTable table;
  resetTable(table);
  RecordFields wide;
  wide.fieldCount = 30000;
  wide.fieldLength.assign(foldRoom(30000), 7);
  RecordFields narrow;
  narrow.fieldCount = 1;
  narrow.fieldLength.assign(foldRoom(1), 0);
  narrow.fieldLength[1] = 3;
  addRecord<PLAIN_LANES>(table, wide);
  for (int i = 0; i < 1000000; ++i) addRecord<PLAIN_LANES>(table, narrow);
  EXPECT_EQ(table.minLen[1], 3);
  EXPECT_EQ(table.minLen[2], 0);
  EXPECT_EQ(table.minLen[30000], 0);
  EXPECT_EQ(table.maxLen[30000], 7);
  addRecord<PLAIN_LANES>(table, wide);
  EXPECT_EQ(table.minLen[30000], 0);
  EXPECT_EQ(table.fewestFields, 1);
  EXPECT_EQ(table.mostFields, 30000);
}

// The folding rules as stated, position by position.
struct ModelTable {
  std::vector<int32_t> minLen = std::vector<int32_t>(200, MIN_LEN_START);
  std::vector<int32_t> maxLen = std::vector<int32_t>(200, 0);
  int32_t fewest = FEWEST_FIELDS_START;
  int32_t most = 0;

  void add(const std::vector<int32_t>& lengths) {  // lengths[i-1] is field i
    const int32_t n = static_cast<int32_t>(lengths.size());
    if (most == 0) fewest = n;
    if (n > most) most = n;
    if (n < fewest) fewest = n;
    for (int32_t i = 1; i <= n; ++i) {
      maxLen[i] = std::max(maxLen[i], lengths[i - 1]);
      minLen[i] = std::min(minLen[i], lengths[i - 1]);
    }
    for (int32_t i = n + 1; i <= most; ++i) minLen[i] = 0;
  }
};

// Records of up to 60 fields folded as the record loops fold them, in vectors of W lanes:
// records of up to FOLD_FIELDS in one step of four or 16 lanes, longer ones in whole steps and
// a last one of part of the lanes. The lengths past each record's fields (99) must stay out of
// the table. The lengths have exactly the room foldRoom gives, and the sanitizer builds catch a
// read past it.
template <int32_t W>
void expectTheRulesOnRandomRecords() {
  std::mt19937 random(5);
  for (int run = 0; run < 30; ++run) {
    FieldLengthTable table;
    resetTable(table);
    ModelTable model;
    for (int record = 0; record < 300; ++record) {
      const int32_t n = 1 + random() % (run % 3 == 0   ? 60
                                        : run % 3 == 1 ? 8 + FOLD_FIELDS
                                                       : SHORT_FOLD_FIELDS);
      std::vector<int32_t> lengths(n);
      RecordFields fields;
      fields.fieldCount = n;
      fields.fieldLength.assign(foldRoom(n), 99);
      for (int32_t i = 1; i <= n; ++i) fields.fieldLength[i] = lengths[i - 1] = random() % 20;
      model.add(lengths);
      addRecord<W>(table, fields);
      ASSERT_EQ(table.fewestFields, model.fewest);
      ASSERT_EQ(table.mostFields, model.most);
      for (int32_t i = 1; i <= model.most; ++i) {
        ASSERT_EQ(table.minLen[i], model.minLen[i]) << run << "/" << record << " at " << i;
        ASSERT_EQ(table.maxLen[i], model.maxLen[i]) << run << "/" << record << " at " << i;
      }
    }
  }
}

TEST(FieldLengthTable, AgreesWithTheRulesOnRandomRecords) {
  expectTheRulesOnRandomRecords<4>();
  expectTheRulesOnRandomRecords<8>();
  expectTheRulesOnRandomRecords<16>();
}

// A record whose last step of lanes reaches past the table's positions: the table grows with
// room for it, at the thousand positions it starts with and past every growth.
TEST(FieldLengthTable, ARecordAtTheEndOfTheTableHasRoomForItsLastStep) {
  for (const int32_t count : {MAX_FIELDS - 1, MAX_FIELDS, MAX_FIELDS + 1, 2 * MAX_FIELDS + 17}) {
    FieldLengthTable table;
    resetTable(table);
    RecordFields fields;
    fields.fieldCount = count;
    fields.fieldLength.assign(foldRoom(count), 5);
    addRecord<16>(table, fields);
    EXPECT_GT(table.maxLen.size(), static_cast<size_t>(count) + LANE_SLACK);
    EXPECT_EQ(table.maxLen[static_cast<size_t>(count)], 5);
    EXPECT_EQ(table.maxLen[static_cast<size_t>(count) + 1], 0);
  }
}

}  // namespace
}  // namespace kelvo
