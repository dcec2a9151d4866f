#include "run/parted_reading.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "memory_byte_source.h"
#include "memory_platform.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::freshConsole;
using screen_text::screenRows;

constexpr std::string_view INPUT_PATH = "DATA.TXT";

// A run's record loop over a file in memory, below the run header, read in order or in parts.
struct Reading {
  Reading(std::string_view data, const std::string& delimiter, std::vector<std::string> keys = {})
      : source(data) {
    showRunHeader(console, RunSettings{std::string(INPUT_PATH), delimiter, ""});
    resetTable(table);
    openInput(reader, source, delimiter);
    keyboard.keys.assign(keys.begin(), keys.end());
  }

  void inOrder() {
    catchFailure([this] { runRecordLoop(loop); });
  }
  void inParts(int64_t partBytes, int threads) {
    catchFailure([&] { runPartedLoop(loop, source, PartPlan{partBytes, threads}); });
  }
  void catchFailure(auto&& read) {
    try {
      read();
    } catch (const Failure& caught) {
      failure = caught.code;
    }
  }

  MemoryByteSource source;
  LineReader reader;
  StringSpace space{static_cast<int64_t>(INPUT_PATH.size()) + 2};
  RecordFields fields;
  FieldLengthTable table;
  int64_t recordsRead = 0;
  ConsoleState console = freshConsole();
  MemoryDisplay display;
  MemoryKeyboard keyboard{display};
  RunStep step = RunStep::Reading;
  RecordLoop loop{reader, space, fields, table, recordsRead, console, display, keyboard, step};
  int failure = 0;
};

// Everything a run goes on with: the counter, the table, the held texts, the failure and the
// screen.
void expectSameRun(const Reading& a, const Reading& b, const std::string& what) {
  EXPECT_EQ(a.recordsRead, b.recordsRead) << what;
  EXPECT_EQ(a.failure, b.failure) << what;
  EXPECT_EQ(a.table.mostFields, b.table.mostFields) << what;
  EXPECT_EQ(a.table.fewestFields, b.table.fewestFields) << what;
  for (int32_t i = 1; i <= a.table.mostFields; ++i) {
    EXPECT_EQ(a.table.minLen[i], b.table.minLen[i]) << what << ", position " << i;
    EXPECT_EQ(a.table.maxLen[i], b.table.maxLen[i]) << what << ", position " << i;
  }
  EXPECT_EQ(a.space.heldBytes, b.space.heldBytes) << what;
  EXPECT_EQ(a.reader.longLineHeldLineFeed, b.reader.longLineHeldLineFeed) << what;
  EXPECT_EQ(a.step, b.step) << what;
  EXPECT_EQ(screenRows(a.console), screenRows(b.console)) << what;
  EXPECT_EQ(a.console.cursorRow, b.console.cursorRow) << what;
  EXPECT_EQ(a.console.cursorColumn, b.console.cursorColumn) << what;
}

int number(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// Records of 1 to 40 short fields, with what makes a part depend on the records before it
// now and then: fields past 9,999 bytes, a 1Ah, a quote left open, a line past MAX_LINE, a
// line that the held texts leave no room for; and the bytes of the reader's rules (LF before
// CR, 00h, LF alone, CR CR).
std::string randomFile(std::mt19937& random, size_t bytes) {
  const int rare = number(random, 0, 6);
  std::string data;
  while (data.size() < bytes) {
    const int fields = number(random, 1, 40);
    for (int field = 1; field <= fields; ++field) {
      if (field > 1) data += ',';
      switch (number(random, 0, 40)) {
        case 0: data += "\"a,b\"x"; break;
        case 1: data += "a\n\rb"; break;
        case 2: data += std::string(1, '\0') + "c"; break;
        case 3: data += "\n"; break;
        default: data.append(static_cast<size_t>(number(random, 0, 12)), 'x');
      }
    }
    data += number(random, 0, 9) == 0 ? "\r" : "\r\n";
    if (number(random, 0, 400) != 0) continue;
    switch (rare) {
      case 1:
        data += std::string(static_cast<size_t>(number(random, 9990, 10500)), 'y') + "\r";
        break;
      case 2: data += "ab\x1a"; break;
      case 3: data += "a,\"open\r\n"; break;
      case 4: data += std::string(MAX_LINE + 1, 'z') + "\r\n"; break;
      case 5:
        data += std::string(3000, ',') + "\r";
        data += std::string(31000, 'w') + "\r\n";
        break;
      case 6: data += std::string(10000, ',') + "\r\n"; break;
      default: break;
    }
  }
  return data;
}

// Read in parts of any size with 1 to 4 threads, a file gives what reading it in order gives,
// failures and 1Ah included, whichever parts the other threads happen to summarise.
TEST(PartedReading, GivesWhatReadingInOrderGives) {
  std::mt19937 random(2026);
  const std::string delimiters[] = {",", ",,", ""};
  for (int round = 0; round < 60; ++round) {
    const std::string data = randomFile(random, static_cast<size_t>(number(random, 1, 120'000)));
    const std::string& delimiter =
        delimiters[number(random, 0, 5) % 3 == 0 ? number(random, 0, 2) : 0];
    Reading inOrder(data, delimiter);
    inOrder.inOrder();
    for (int threads = 1; threads <= 4; ++threads) {
      const int64_t partBytes = std::vector<int64_t>{1, 7, 300, 4096, 50'000}[number(random, 0, 4)];
      Reading inParts(data, delimiter);
      inParts.inParts(partBytes, threads);
      expectSameRun(inOrder, inParts,
                    "round " + std::to_string(round) + ", " + std::to_string(threads) +
                        " threads, parts of " + std::to_string(partBytes));
      closeInput(inParts.reader);  // the file, not a part of it
      EXPECT_TRUE(inParts.source.closed);
    }
  }
}

// A keyboard with a key waiting from the poll that finds `records` records read on; the quit
// question's answer is `answer`.
class KeyAfterRecords final : public Keyboard {
 public:
  KeyAfterRecords(const int64_t& recordsRead, int64_t records, std::string answer)
      : recordsRead_(recordsRead), records_(records), answer_(std::move(answer)) {}
  std::string pollKey() override {
    if (typed_ || recordsRead_ < records_) return "";
    typed_ = true;
    return "x";
  }
  std::string waitKey() override { return answer_; }

 private:
  const int64_t& recordsRead_;
  const int64_t records_;
  const std::string answer_;
  bool typed_ = false;
};

// Reading in order or in parts, with a key typed once `records` records are read.
struct KeyedReading : Reading {
  KeyedReading(std::string_view data, int64_t records, std::string answer)
      : Reading(data, ","), keys(recordsRead, records, std::move(answer)) {}
  KeyAfterRecords keys;
  RecordLoop keyedLoop{reader, space, fields, table, recordsRead, console, display, keys, step};
  void inOrder() {
    catchFailure([this] { runRecordLoop(keyedLoop); });
  }
  void inParts() {
    catchFailure([this] { runPartedLoop(keyedLoop, source, PartPlan{1000, 3}); });
  }
};

// A key answered yes stops at a record where reading in order can stop, with its screen: the
// first one merged or read after the key came. A no goes on to the same end.
TEST(PartedReading, TheQuitQuestionStopsWhereReadingInOrderCanStop) {
  std::mt19937 random(7);
  const std::string data = randomFile(random, 300'000);
  for (int64_t records : {1, 500, 1500}) {
    KeyedReading inParts(data, records, "y");
    inParts.inParts();
    ASSERT_EQ(inParts.step, RunStep::Asking);
    ASSERT_GE(inParts.recordsRead, records);
    KeyedReading inOrder(data, inParts.recordsRead, "y");
    inOrder.inOrder();
    expectSameRun(inOrder, inParts, "key after record " + std::to_string(records));
  }
  KeyedReading no(data, 500, "n");
  no.inParts();
  KeyedReading all(data, 500, "n");
  all.inOrder();
  expectSameRun(all, no, "answered no");
}

TEST(PartedReading, OnlyALargeFileWithThreadsToSpareIsReadInParts) {
  const std::string data(1000, 'x');
  MemoryByteSource source(data);
  EXPECT_TRUE(readsInParts(PartPlan{500, 2}, source));
  EXPECT_FALSE(readsInParts(PartPlan{501, 2}, source));
  EXPECT_FALSE(readsInParts(PartPlan{500, 1}, source));
}

}  // namespace
}  // namespace kelvo
