#include "analysis/field_splitter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "analysis/line_reader.h"
#include "base/failure.h"
#include "base/limits.h"
#include "every_target.h"
#include "memory_byte_source.h"
#include "record_rules.h"

namespace kelvo {
namespace {

// fieldCount, then the lengths of fields 1 to fieldCount.
std::vector<int32_t> split(const std::string& line, const std::string& delimiter,
                           RecordFields& fields, StringSpace& space) {
  splitRecord(line, delimiter, fields, space);
  std::vector<int32_t> result{fields.fieldCount};
  for (int32_t i = 1; i <= fields.fieldCount; ++i) result.push_back(fields.fieldLength[i]);
  return result;
}

std::vector<int32_t> split(const std::string& line, const std::string& delimiter = ",") {
  RecordFields fields;
  StringSpace space;
  return split(line, delimiter, fields, space);
}

struct SplitCase {
  const char* line;
  const char* delimiter;
  std::vector<int32_t> result;  // fieldCount, then the lengths
};

TEST(FieldSplitter, CutsEveryEdgeCase) {
  const SplitCase cases[] = {
      {"a,\"b,c\",d", ",", {3, 1, 3, 1}},
      {"", ",", {1, 0}},
      {"abcd", ",", {1, 4}},
      {",", ",", {1, 0}},
      {",,", ",", {2, 0, 0}},
      {"a,,b", ",", {3, 1, 0, 1}},
      {",a", ",", {2, 0, 1}},
      {"a,b,", ",", {2, 1, 1}},
      {"a , b", ",", {2, 2, 2}},
      {"\"\"", ",", {1, 0}},
      {"\"ab\",", ",", {1, 2}},
      {"\"ab\",,c", ",", {3, 2, 0, 1}},
      {"\"ab\"cd,e", ",", {3, 2, 1, 1}},
      {"\"a\"\"b\",c", ",", {3, 1, 2, 1}},
      {"x\"y\",z", ",", {2, 4, 1}},
      {"ab||cd||ef", "||", {3, 2, 3, 3}},
      {"\"ab\"||c", "||", {2, 2, 2}},
      {"a  b", " ", {3, 1, 0, 1}},
      {"axb", "X", {1, 3}},
      {"abc", "", {3, 0, 0, 0}},
      {"\"ab\"cd", "", {2, 2, 0}},
      {"", "", {1, 0}},
      {"ab|", "||", {1, 3}},
      {"\"a,b\"", ",", {1, 3}},
      {"\"a\"x", ",", {1, 1}},
      {"\"a,\",b", ",", {2, 2, 1}},
      {"a,\"\",b", ",", {3, 1, 0, 1}},
      {"a,\"b\"", ",", {2, 1, 1}},
      {"\"a,b\",\"c,d\"", ",", {2, 3, 3}},
      {"\"a\",b\"c", ",", {2, 1, 3}},
      {"\"a\"\"", ",", {1, 1}},
      {"a\"b", "\"", {2, 1, 1}},
      // Quotes that do not pair up at field edges: only one at a field's start opens a field.
      {"\"a\"\"b\"\"c\"", ",", {2, 1, 5}},
      {"12\" disk,\"a,b\"", ",", {2, 8, 3}},
      {"\"ab\"x\"cd\",e", ",", {3, 2, 2, 1}},
      {"\"a\"\"\"b\"", ",", {2, 1, 1}},
      {"a\",\"b,c\",d", ",", {3, 2, 3, 1}},
      {"\"a\"\",b", ",", {3, 1, 0, 1}},
      {"\"a\",\"\"x,y", ",", {4, 1, 0, 0, 1}},
  };
  forEveryTarget([&] {
    for (const SplitCase& c : cases) {
      EXPECT_EQ(split(c.line, c.delimiter), c.result) << c.line << " at '" << c.delimiter << "'";
    }
  });
}

int splitFailure(const std::string& line, RecordFields& fields, StringSpace& space) {
  try {
    splitRecord(line, ",", fields, space);
  } catch (const Failure& failure) {
    return failure.code;
  }
  return 0;
}

TEST(FieldSplitter, FailsWith5WithoutAClosingQuote) {
  for (const char* line : {"\"abc", "a,\"", "\"", "a,\"b,c", "a,\"b\"\"\"", "x\",\"\"y,\"z"}) {
    RecordFields fields;
    StringSpace space;
    EXPECT_EQ(splitFailure(line, fields, space), 5) << line;
  }
}

// A quoted field that holds a delimiter, wherever it falls against the 64-byte words of the masks.
TEST(FieldSplitter, CutsQuotedFieldsAcrossMaskWords) {
  forEveryTarget([] {
    for (int32_t before = 50; before <= 70; ++before) {
      const std::string line = std::string(before, 'x') + ",\"p,q\",y";
      EXPECT_EQ(split(line), (std::vector<int32_t>{3, before, 3, 1})) << before;
      const std::string closingOnly = std::string(before, 'x') + "\"";
      EXPECT_EQ(split(closingOnly), (std::vector<int32_t>{1, before + 1})) << before;
      const std::string quoteInside = std::string(before, 'x') + "\"x,\"p,q\"\"r\",y";
      EXPECT_EQ(split(quoteInside), (std::vector<int32_t>{4, before + 2, 3, 2, 1})) << before;
      // Each quoted field opens two bytes after the closing quote before it.
      const std::string chained = std::string(before, 'x') + ",\"a\"\"\"b\"x,c";
      EXPECT_EQ(split(chained), (std::vector<int32_t>{5, before, 1, 1, 0, 1})) << before;
      const std::string open = std::string(before, 'x') + ",\"p,q";
      RecordFields fields;
      StringSpace space;
      EXPECT_EQ(splitFailure(open, fields, space), ILLEGAL_FUNCTION_CALL) << before;
    }
  });
}

// Quoted lines of about as many fields as a vector register has lanes, and a shorter one after
// each: the held lengths past its fields stay, and the held bytes follow.
TEST(FieldSplitter, CutsQuotedLinesOfAnyFieldCount) {
  forEveryTarget([] {
    for (int32_t count = 12; count <= 20; ++count) {
      std::string line;
      std::vector<int32_t> expected{count};
      for (int32_t i = 1; i <= count; ++i) {
        line += i % 3 == 0 ? "\"a,b\"" : std::string(1 + i % 4, 'x');
        expected.push_back(i % 3 == 0 ? 3 : 1 + i % 4);
        if (i < count) line += ',';
      }
      RecordFields fields;
      StringSpace space;
      EXPECT_EQ(split(line, ",", fields, space), expected) << count;
      EXPECT_EQ(split("\"pq\",,\"\"", ",", fields, space), (std::vector<int32_t>{3, 2, 0, 0}));
      const int64_t sum =
          std::accumulate(fields.fieldLength.begin(), fields.fieldLength.end(), int64_t{0});
      EXPECT_EQ(space.heldBytes, sum) << count;
      EXPECT_EQ(fields.fieldLength[4], expected[4]) << count;
    }
  });
}

TEST(FieldSplitter, ReplacesHeldLengthsAndKeepsTheHigherOnes) {
  RecordFields fields;
  StringSpace space;
  split("aaa,bb,c,dddd", ",", fields, space);
  EXPECT_EQ(split("x,yyyyy", ",", fields, space), (std::vector<int32_t>{2, 1, 5}));
  EXPECT_EQ(fields.fieldLength[3], 1);
  EXPECT_EQ(fields.fieldLength[4], 4);
  EXPECT_EQ(space.heldBytes, 1 + 5 + 1 + 4);
}

TEST(FieldSplitter, GrowsPastAThousandFields) {
  std::string line;
  for (int i = 1; i <= 12000; ++i) line += std::string(i % 3, 'x') + ",";
  line += "last";
  RecordFields fields;
  StringSpace space;
  splitRecord(line, ",", fields, space);
  ASSERT_EQ(fields.fieldCount, 12001);
  EXPECT_EQ(fields.fieldLength[1000], 1);
  EXPECT_EQ(fields.fieldLength[11999], 2);
  EXPECT_EQ(fields.fieldLength[12001], 4);
  const int64_t sum =
      std::accumulate(fields.fieldLength.begin(), fields.fieldLength.end(), int64_t{0});
  EXPECT_EQ(space.heldBytes, sum);
}

TEST(FieldSplitter, ChecksTheStringSpaceWhenASplitBegins) {
  RecordFields fields;
  StringSpace space;
  splitRecord(std::string(30000, 'x'), ",", fields, space);
  space.settingsBytes = STRING_SPACE - 2 * 10000 - 30000;
  EXPECT_EQ(splitFailure(std::string(10000, 'y'), fields, space), 0);
  // The held texts are now 10,000 bytes: the same settings leave room for a longer line.
  EXPECT_EQ(splitFailure(std::string(20000, 'y'), fields, space), 0);
  EXPECT_EQ(splitFailure(std::string(20001, 'y'), fields, space), 14);
}

// A run's figures with the delimiter "," and settings texts of 2 bytes: each line is read
// beside the settings and the held field texts, then split.
struct RunOfRecords {
  RecordFields fields;
  StringSpace space{.settingsBytes = 2};

  int record(const std::string& line) {
    const std::string input = line + "\r\n";
    MemoryByteSource source(input);
    LineReader reader;
    openInput(reader, source);
    try {
      splitRecord(readLine(reader, space), ",", fields, space);
    } catch (const Failure& failure) {
      return failure.code;
    }
    return 0;
  }
};

// Lines cut from their field ends on every target give what the rules give: the field count,
// every held length (those past the fields too) and the held bytes. The lines run from empty to
// several mask words, with up to 20 fields, dense or not, closing delimiters among them, at every
// place in a mask word; one in ten has up to 400 fields of 0 to 2 bytes, for dense mask words.
// In the others some fields are quoted (empty, holding delimiters, or followed by letters, which
// do not pair up), some hold a quote inside and some doubled quotes in quotes, which do not pair
// up either; 00h bytes now and then send a line the long way.
std::string quotedLine(std::mt19937& random) {
  const bool dense = random() % 10 == 0;
  const unsigned fields = 1 + random() % (dense ? 400 : 20);
  const unsigned longest = dense ? 1 + random() % 3 : random() % 2 == 0 ? 4 : 14;
  std::string text;
  for (unsigned field = 0; field < fields; ++field) {
    if (field > 0) text += ',';
    std::string letters(random() % longest, 'x');
    switch (dense ? 2 : random() % 8) {
      case 0:
        if (!letters.empty()) letters[random() % letters.size()] = ',';
        text += '"' + letters + '"' + (random() % 4 == 0 ? "yz" : "");
        break;
      case 1:
        if (!letters.empty()) letters[random() % letters.size()] = '"';
        text += 'w' + letters;
        break;
      case 3: text += '"' + letters + "a\"\"b" + letters + '"'; break;
      default: text += letters;
    }
  }
  if (random() % 8 == 0) text += ',';
  if (random() % 50 == 0 && !text.empty()) {
    char& byte = text[random() % text.size()];
    if (byte == 'x') byte = '\0';
  }
  return text;
}

TEST(FieldSplitter, CutsFromFieldEndsAsTheRulesDo) {
  std::mt19937 random(11);
  std::string data;
  for (int line = 0; line < 20000; ++line) {
    data += quotedLine(random) + (random() % 4 == 0 ? "\r" : "\r\n");
  }
  const rules::Outcome expected = rules::run(data, ",", 12);
  ASSERT_EQ(expected.failure, 0);
  forEveryTarget([&] {
    MemoryByteSource source(data, 1000);
    const rules::Outcome outcome = rules::runReader(source, ",", 12);
    ASSERT_EQ(outcome.records.size(), expected.records.size());
    for (size_t record = 0; record < expected.records.size(); ++record) {
      ASSERT_EQ(outcome.records[record], expected.records[record]) << "record " << record;
    }
  });
}

TEST(FieldSplitter, FirstRecordFitsTheStringSpaceUpTo32759Bytes) {
  EXPECT_EQ(RunOfRecords().record(std::string(32759, 'x')), 0);
  EXPECT_EQ(RunOfRecords().record(std::string(32760, 'x')), 14);
  EXPECT_EQ(RunOfRecords().record(std::string(32767, 'x')), 5);
}

TEST(FieldSplitter, HeldFieldTextsShareTheStringSpace) {
  for (const auto& [length, failure] : {std::pair{17759, 0}, std::pair{17760, 14}}) {
    RunOfRecords run;
    ASSERT_EQ(run.record("," + std::string(30000, 'x')), 0);
    EXPECT_EQ(run.record(std::string(length, 'y')), failure) << length;
  }
}

}  // namespace
}  // namespace kelvo
