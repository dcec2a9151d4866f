// Lines cut from the field ends of their block (analysis/field_ends, analysis/field_cut), on every
// vector target, against the reading and splitting rules taken literally (record_rules.h): lines
// whose quotes pair up at field edges and lines that only look as if they did, at every place
// against the 64-byte mask words, of the lengths and field counts where the cut changes its way
// (a word's end, eight field ends in a word, four and 16 fields in one step).
#include "analysis/field_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "every_target.h"
#include "memory_byte_source.h"
#include "record_rules.h"

namespace kelvo {
namespace {

// Runs `data` through the line reader and the splitter on every target, in one read and in
// reads of 61 bytes, and expects what the rules give.
void expectTheRules(const std::string& data, const std::string& delimiter = ",") {
  const rules::Outcome expected = rules::run(data, delimiter, 12);
  forEveryTarget([&] {
    for (const size_t chunk : {size_t{0}, size_t{61}}) {
      MemoryByteSource source(data, chunk);
      const rules::Outcome outcome = rules::runReader(source, delimiter, 12);
      ASSERT_EQ(outcome.failure, expected.failure) << "in reads of " << chunk;
      ASSERT_EQ(outcome.records.size(), expected.records.size()) << "in reads of " << chunk;
      for (size_t i = 0; i < expected.records.size(); ++i) {
        ASSERT_EQ(outcome.records[i], expected.records[i])
            << "record " << i << " in reads of " << chunk;
      }
    }
  });
}

// Lines whose quotes pair up, lines that do not (a quote inside a field, a letter after a closing
// quote, a quote after a delimiter inside a stretch), and lines a quote leaves open.
const char* const LINES[] = {
    "a,\"b,c\",d",
    "\"a,\",b",
    "\"\",\"\"",
    "\"a\"x,b",
    "a\"b,c",
    "\"a\"\"b\",c",
    ",\"a,b\",",
    "\"a,b\"",
    "\"a,b\",\"c\"",
    "x,\"y,z\"q",
    "\"a,\"\",b\"",
    "\",\",\",\"",
    "\"a\",b\"c",
    ",,\"\",,",
    "\"\"",
    "\"a\"",
    "\",\"",
    "a,b,",
    "",
    ",",
};

TEST(FieldEnds, CutLinesAsTheRulesDoWhereverTheyFall) {
  for (const char* line : LINES) {
    std::string data;
    for (int before = 0; before < 70; ++before) {
      data += std::string(before, 'p') + (before % 3 == 0 ? "," : "") + line + "\r\n";
      data += std::string(line) + "\r";  // a line start behind a CR alone
    }
    SCOPED_TRACE(line);
    expectTheRules(data);
  }
}

TEST(FieldEnds, AQuoteLeftOpenFailsAtItsOwnLine) {
  for (const char* open : {"\"abc", "a,\"b,c", "x,\"", "\"a\"\"b,c"}) {
    SCOPED_TRACE(open);
    expectTheRules("a,b\r\n\"c,d\",e\r\n" + std::string(open) + "\r\nf,g\r\n");
  }
}

// A quote inside a field leaves the quotes of its line unpaired; the lines after it, in the same
// mask word and the next, start outside any stretch.
TEST(FieldEnds, LinesAfterAnUnpairedQuoteStartAfresh) {
  for (int before = 0; before < 66; ++before) {
    SCOPED_TRACE(before);
    expectTheRules(std::string(before, 'p') + "12\" pipe,x\r\na,\"b,c\",d\r\n\"e,f\",g\r\n");
  }
}

// Lines of one to three mask words and a byte more or less, their fields quoted around the
// delimiter or plain, with up to 40 fields: the lengths and counts where the cut changes its way
// (past 16 fields, whole steps of lanes and a last one of part of them).
TEST(FieldEnds, CutLinesAtTheEdgesOfWordsAndLanes) {
  std::string data;
  for (const size_t length : {63, 64, 65, 127, 128, 129, 191, 192, 193, 194}) {
    for (int fields = 1; fields <= 40; ++fields) {
      for (const bool quoted : {false, true}) {
        std::string line;
        for (int field = 0; field < fields; ++field) {
          if (field > 0) line += ',';
          line += quoted && field % 2 == 1 ? "\"q,r\"" : "s";
        }
        if (line.size() > length) continue;
        line.insert(0, length - line.size(), 'x');
        data += line + "\r\n";
      }
    }
  }
  expectTheRules(data);
}

// Mask words holding eight and nine field ends, and dense ones: their places are gathered bit by
// bit or a byte of the mask at a time.
TEST(FieldEnds, GatherWordsOfAnyNumberOfEnds) {
  std::string data;
  for (int ends = 0; ends <= 64; ++ends) {
    std::string line(63, 'x');
    for (int i = 0; i < ends && i < 63; ++i) line[(i * 7) % 63] = ',';
    data += line + "\r";  // each line and its CR fill one word
  }
  expectTheRules(data);
}

TEST(FieldEnds, DelimitersThatAreLineEndBytes) {
  const std::string data = "a\nb\r\n\"c\nd\"\ne\r\nf\r\n";
  for (const char* delimiter : {"\n", "\r", "\x1a"}) {
    SCOPED_TRACE(static_cast<int>(delimiter[0]));
    expectTheRules(data, delimiter);
  }
}

}  // namespace
}  // namespace kelvo
