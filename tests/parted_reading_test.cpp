#include "run/parted_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "growing_file.h"
#include "memory_byte_source.h"
#include "memory_platform.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::freshConsole;
using screen_text::screenRows;

constexpr std::string_view INPUT_PATH = "DATA.TXT";

// A run's record loop over a file in memory, below the run header, read in order or in parts,
// with keys from redirected input. The file's last `later` bytes come when it grows.
struct Reading {
  Reading(std::string_view data, const std::string& delimiter, std::vector<std::string> keys = {},
          size_t later = 0)
      : source(data, later) {
    showRunHeader(console, RunSettings{std::string(INPUT_PATH), delimiter, ""});
    resetTable(table);
    openInput(reader, source, delimiter);
    keyboard.type(keys);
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

  GrowingFile source;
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

// Keys from redirected input meet the records that reading in order meets: every record is
// followed by the poll that takes its byte, in whichever part it lies, until the keys run out;
// from there on the parts are merged. A yes stops at the same record, a no goes on alike.
TEST(PartedReading, KeysFromRedirectedInputMeetTheRecordsReadingInOrderMeets) {
  std::mt19937 random(27);
  const std::string data = randomFile(random, 200'000);
  const std::vector<std::vector<std::string>> scripts = {
      {std::string(10001, 'n') + "y"},  // a yes after 5,000 questions answered no
      {std::string(3000, 'n')},         // 1,500 questions, then the keys run out
      {"x"},                            // the question's wait meets the end: no
      {}};
  for (const std::vector<std::string>& keys : scripts) {
    Reading inOrder(data, ",", keys);
    inOrder.inOrder();
    for (const PartPlan plan : {PartPlan{1000, 2}, PartPlan{300, 3}, PartPlan{4096, 4}}) {
      Reading inParts(data, ",", keys);
      inParts.inParts(plan.partBytes, plan.threads);
      expectSameRun(inOrder, inParts,
                    std::to_string(keys.empty() ? 0 : keys[0].size()) + " keys, parts of " +
                        std::to_string(plan.partBytes) + " on " + std::to_string(plan.threads));
      EXPECT_EQ(inOrder.keyboard.keys, inParts.keyboard.keys);
    }
  }
}

// A key typed at a terminal: found by the first poll at which due() holds; the quit question's
// wait runs whileAsked() and gives `answer`.
class TypedKey final : public Keyboard {
 public:
  std::string pollKey() override {
    if (typed_ || !due()) return "";
    typed_ = true;
    return "x";
  }
  std::string waitKey() override {
    if (whileAsked) whileAsked();
    return answer;
  }
  std::function<bool()> due;
  std::string answer = "n";
  std::function<void()> whileAsked;

 private:
  bool typed_ = false;
};

// Reading in order or in parts with a key typed at a terminal.
struct KeyedReading : Reading {
  explicit KeyedReading(std::string_view data, size_t later = 0) : Reading(data, ",", {}, later) {}
  // The key comes at the first poll that finds `records` records read on.
  void keyAfter(int64_t records) {
    keys.due = [this, records] { return recordsRead >= records; };
  }
  void inOrder() {
    catchFailure([this] { runRecordLoop(keyedLoop); });
  }
  void inParts(PartPlan plan = {1000, 3}) {
    catchFailure([&] { runPartedLoop(keyedLoop, source, plan); });
  }
  TypedKey keys;
  RecordLoop keyedLoop{reader, space, fields, table, recordsRead, console, display, keys, step};
};

// A key answered yes stops at a record where reading in order can stop, with its screen: the
// first one merged or read after the key came. A no goes on to the same end.
TEST(PartedReading, TheQuitQuestionStopsWhereReadingInOrderCanStop) {
  std::mt19937 random(7);
  const std::string data = randomFile(random, 300'000);
  for (int64_t records : {1, 500, 1500}) {
    KeyedReading inParts(data);
    inParts.keyAfter(records);
    inParts.keys.answer = "y";
    inParts.inParts();
    ASSERT_EQ(inParts.step, RunStep::Asking);
    ASSERT_GE(inParts.recordsRead, records);
    KeyedReading inOrder(data);
    inOrder.keyAfter(inParts.recordsRead);
    inOrder.keys.answer = "y";
    inOrder.inOrder();
    expectSameRun(inOrder, inParts, "key after record " + std::to_string(records));
  }
  KeyedReading no(data);
  no.keyAfter(500);
  no.inParts();
  KeyedReading all(data);
  all.keyAfter(500);
  all.inOrder();
  expectSameRun(all, no, "answered no");
}

// While the quit question stands, the other threads read nothing more than the read each may
// have begun before it was asked, also when the key comes between records the loop reads itself:
// in the first part, or in a part read again in order because a field passes 9,999 bytes.
TEST(PartedReading, TheQuitQuestionHoldsTheOtherThreads) {
  // Records of 9 bytes; in parts of 1000 bytes, the one from record 2890 holds record 2991,
  // whose field passes 9,999 bytes, so it is read again in order.
  std::string data;
  for (int i = 0; i < 2990; ++i) data += "ab,cd,e\r\n";
  data += std::string(10'500, 'w') + "\r\n";
  for (int i = 0; i < 30'000; ++i) data += "ab,cd,e\r\n";
  for (const int64_t records : {1, 2950}) {
    KeyedReading reading(data);
    reading.keyAfter(records);
    int64_t readsWhileAsked = -1;
    reading.keys.whileAsked = [&] {
      const int64_t before = reading.source.othersReads;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time to read ahead, if free
      readsWhileAsked = reading.source.othersReads - before;
    };
    reading.inParts(PartPlan{1000, 3});
    ASSERT_EQ(reading.step, RunStep::Asking) << records;
    EXPECT_GE(readsWhileAsked, 0) << records;
    EXPECT_LE(readsWhileAsked, 2) << "key after record " << records;
  }
}

// A file that grows while it is read loses no line: while the quit question stands at record 1,
// its last line is lengthened and another line written (or, when the last line has its line end,
// only another line; when it ends in a CR, an LF that joins it). The searches for the parts'
// ends stop at the bytes the file had when the run began, the byte after a CR included, so the
// part that meets the end reads on to the physical end, however far the file has grown. The key
// comes at once, or once another thread has summarised the part that meets the end (the loop's
// thread held back till then): that summary is read again in order.
TEST(PartedReading, AFileThatGrowsWhileItIsReadLosesNoLine) {
  struct Case {
    std::string lastLine;  // of the file as it is when the run begins
    std::string later;
  };
  const Case cases[] = {{std::string(16, 'b'), std::string(7000, 'y') + "\r\nlost,line\r\n"},
                        {std::string(16, 'b') + "\r\n", "lost,line\r\n"},
                        {std::string(16, 'b') + "\r", "\n" + std::string(20, 'l') + ",x\r\n"}};
  for (const Case& c : cases) {
    std::string data;
    for (int i = 0; i < 2728; ++i) data += "a\r\n";
    data += c.lastLine + c.later;
    KeyedReading inOrder(data, c.later.size());
    inOrder.keyAfter(1);
    inOrder.keys.whileAsked = [&inOrder] { inOrder.source.grow(); };
    inOrder.inOrder();
    EXPECT_EQ(inOrder.recordsRead, 2730);
    for (const bool summarisedFirst : {false, true}) {
      for (const PartPlan plan : {PartPlan{4096, 2}, PartPlan{4096, 3}, PartPlan{1000, 4}}) {
        KeyedReading inParts(data, c.later.size());
        inParts.keyAfter(1);
        inParts.keys.whileAsked = [&inParts] { inParts.source.grow(); };
        if (summarisedFirst)
          inParts.source.holdOpener = [&inParts] { return inParts.source.endMet > 0; };
        inParts.inParts(plan);
        expectSameRun(
            inOrder, inParts,
            std::string(summarisedFirst ? "key once the end was summarised" : "key at once") +
                ", last line of " + std::to_string(c.lastLine.size()) + " bytes, parts of " +
                std::to_string(plan.partBytes) + " on " + std::to_string(plan.threads));
      }
    }
  }
}

// A file of lines and then 00h bytes to `size`, made as it is read: the search for the end of a
// part whose last line runs into the 00h bytes goes on to the end of the file. The loop's thread
// reads nothing past `holdFrom` until another thread has read among the 00h bytes (or a long
// while has passed), so that a search is under way when the loop stops.
class LinesThenZeros final : public ByteSource {
 public:
  LinesThenZeros(std::string_view lines, int64_t size, int64_t holdFrom)
      : lines_(lines), size_(size), holdFrom_(holdFrom) {}

  size_t read(char* buffer, size_t capacity) override {
    const size_t got = readAt(buffer, capacity, at_);
    at_ += static_cast<int64_t>(got);
    return got;
  }
  void close() override {}
  int64_t placedSize() const override { return size_; }
  size_t readAt(char* buffer, size_t capacity, int64_t offset) override {
    const auto got =
        static_cast<size_t>(std::clamp<int64_t>(size_ - offset, 0, static_cast<int64_t>(capacity)));
    if (std::this_thread::get_id() == loopThread_) {
      const bool held = offset + static_cast<int64_t>(got) > holdFrom_;
      for (int waits = 0; held && !zerosRead && waits < 10'000; ++waits)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (held && othersBeforeHeldRead < 0) othersBeforeHeldRead = othersBytes.load();
    } else {
      othersBytes += static_cast<int64_t>(got);
      if (offset + static_cast<int64_t>(got) > static_cast<int64_t>(lines_.size()))
        zerosRead = true;
    }
    const auto inLines = static_cast<size_t>(std::clamp<int64_t>(
        static_cast<int64_t>(lines_.size()) - offset, 0, static_cast<int64_t>(got)));
    if (inLines > 0) std::memcpy(buffer, lines_.data() + offset, inLines);
    std::memset(buffer + inLines, 0, got - inLines);
    return got;
  }

  std::atomic<bool> zerosRead = false;
  std::atomic<int64_t> othersBytes = 0;  // bytes read by threads other than the loop's
  // othersBytes when the loop's thread made its first read past holdFrom, once held; -1 before.
  int64_t othersBeforeHeldRead = -1;

 private:
  std::string_view lines_;
  const int64_t size_;
  const int64_t holdFrom_;
  int64_t at_ = 0;
  const std::thread::id loopThread_ = std::this_thread::get_id();
};

// A yes, or a failure, ends the run while another thread searches 16 GiB of 00h bytes for the end
// of its part: the search stops at its next read, as every read of the other threads does while
// the question stands and once the loop stops.
TEST(PartedReading, AYesOrAFailureStopsTheSearchForAPartsEnd) {
  constexpr int64_t PART = int64_t{1} << 20;
  std::string lines;
  while (lines.size() < 2 * PART) lines += "ab,c\r\n";  // parts 0 and 1; part 2 is all 00h
  std::string failing = lines;
  failing.replace(70'002, 6, "\"ope\r\n");  // a line in the loop's second block of part 0
  // A yes: the key comes once the search is under way, and the bytes are counted from the
  // question on. A failure: no key; the bytes are counted from the loop's read of the block that
  // fails. Counted from the end of the lines, they took in whatever the other thread read while
  // the loop's thread waited to run again, and a loaded machine went past the bound.
  for (const std::string* data : {&lines, &failing}) {
    const bool yes = data == &lines;
    LinesThenZeros file(*data, int64_t{16} << 30, 65'536);
    KeyedReading reading(*data);
    reading.keys.due = [&file, yes] { return yes && file.zerosRead; };
    reading.keys.answer = "y";
    int64_t readBefore = -1;
    reading.keys.whileAsked = [&] { readBefore = file.othersBytes; };
    openInput(reading.reader, file, ",");
    reading.catchFailure([&] { runPartedLoop(reading.keyedLoop, file, PartPlan{PART, 2}); });
    if (!yes) readBefore = file.othersBeforeHeldRead;
    ASSERT_GE(readBefore, 0) << (yes ? "yes" : "failure");
    EXPECT_EQ(reading.step, yes ? RunStep::Asking : RunStep::Reading);
    EXPECT_EQ(reading.failure, yes ? 0 : ILLEGAL_FUNCTION_CALL);
    EXPECT_TRUE(file.zerosRead);
    EXPECT_LT(file.othersBytes - readBefore, 64 * PART) << (yes ? "yes" : "failure");
  }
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
