#include "run/record_loop.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/field_splitter.h"
#include "base/failure.h"
#include "memory_byte_source.h"
#include "memory_platform.h"
#include "output/progress_screen.h"
#include "platform/terminal/keyboard.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::freshConsole;
using screen_text::rowText;
using screen_text::screenRows;

constexpr std::string_view INPUT_PATH = "DATA.TXT";

// Where the keys come from, for the loop: none can come any more (redirected input used up), or
// they come from the terminal in their own time (both: a block's plain records are taken
// together), or each poll takes the next byte of redirected input (one record at a time).
enum class Keys { Ended, FromTerminal, ByPolls };

// No key is ever waiting; with Keys::FromTerminal, one is from the poll `keyAtPoll` on (0: never).
class NoKeys final : public Keyboard {
 public:
  explicit NoKeys(Keys keys, int keyAtPoll = 0)
      : Keyboard(keys == Keys::ByPolls), keyAtPoll_(keyAtPoll) {
    if (keys == Keys::Ended) noMoreKeys();
  }
  std::string pollKey() override { return ++polls == keyAtPoll_ ? "q" : ""; }
  std::string waitKey() override { return ""; }
  int polls = 0;

 private:
  int keyAtPoll_;
};

// What the console showed each time the loop let the display present it.
struct Shown {
  int64_t recordsRead;
  std::vector<std::string> rows;
  int cursorRow;
  int cursorColumn;
};

class PresentingDisplay final : public MemoryDisplay {
 public:
  PresentingDisplay(const ConsoleState& console, const int64_t& recordsRead)
      : console_(console), recordsRead_(recordsRead) {}
  void update(CellScreen&) override {
    shown.push_back(
        {recordsRead_, screenRows(console_), console_.cursorRow, console_.cursorColumn});
  }
  std::vector<Shown> shown;

 private:
  const ConsoleState& console_;
  const int64_t& recordsRead_;
};

// The record loop over a file in memory, below the run header: to its end, or until a poll finds
// a key (the key at poll `keyAtPoll` of a keyboard whose keys come from the terminal).
struct LoopRun {
  std::string data;
  MemoryByteSource source;
  LineReader reader;
  StringSpace space{static_cast<int64_t>(INPUT_PATH.size()) + 1};
  RecordFields fields;
  FieldLengthTable table;
  int64_t recordsRead = 0;
  ConsoleState console = freshConsole();
  PresentingDisplay display{console, recordsRead};
  NoKeys keyboard;
  RunStep step = RunStep::Reading;
  int failure = 0;
  RecordsTaken taken = RecordsTaken::InputEnded;

  // The source gives at most `readBytes` a read, so blocks are no longer.
  LoopRun(std::string bytes, Keys keys, size_t readBytes = 4096, int keyAtPoll = 0)
      : data(std::move(bytes)), source(data, readBytes), keyboard(keys, keyAtPoll) {
    showRunHeader(console, RunSettings{std::string(INPUT_PATH), ",", ""});
    resetTable(table);
    openInput(reader, source, ",");
    RecordLoop loop{reader, space, fields, table, recordsRead, console, display, keyboard, step};
    try {
      if (keyAtPoll == 0) {
        runRecordLoop(loop);
      } else {
        taken = takeRecords(loop);
      }
    } catch (const Failure& caught) {
      failure = caught.code;
    }
  }
};

// The same file with the counter drawn as each record is counted and every row of the table
// redrawn once it is folded; `atRecord(n, console)` is called after record n.
void drawAfterEveryRecord(const std::string& data, auto&& atRecord) {
  MemoryByteSource source(data, 4096);
  LineReader reader;
  StringSpace space{static_cast<int64_t>(INPUT_PATH.size()) + 1};
  RecordFields fields;
  FieldLengthTable table;
  resetTable(table);
  ConsoleState console = freshConsole();
  showRunHeader(console, RunSettings{std::string(INPUT_PATH), ",", ""});
  openInput(reader, source);
  for (int64_t record = 1; !inputAtEnd(reader); ++record) {
    showRecordCounter(console, record);
    splitRecord(readLine(reader, space), ",", fields, space);
    addRecord<PLAIN_LANES>(table, fields);
    TableOnScreen nothingDrawn;
    showFieldTable(console, nothingDrawn, table);
    atRecord(record, console);
  }
}

std::string line(size_t length, char c = 'x') { return std::string(length, c) + "\r\n"; }

// A row that overflows and then gets shorter keeps the tail of the text drawn before, although
// a file this small is drawn only once the loop ends.
TEST(RecordLoop, ARowThatGetsShorterKeepsTheTailOfTheTextBefore) {
  struct Case {
    std::string data;
    int row;
    std::string text;
  };
  const Case cases[] = {
      {line(10000) + line(10001) + "ab,c\r\n", 5, "  1:  Size Min:    2 Max: %1000101"},
      {"a," + line(10000) + "a," + line(10001) + "a\r\n", 6, "  2:  Size Min:    0 Max: %1000101"},
      {line(10000, ',') + line(10001, ',') + "a\r\n", 24, "Min Fields:    1 Max Fields: %1000101"},
  };
  for (const Case& c : cases) {
    LoopRun run(c.data, Keys::Ended);
    EXPECT_EQ(run.recordsRead, 3);
    EXPECT_EQ(rowText(run.console, c.row), c.text);
    drawAfterEveryRecord(c.data, [&](int64_t record, const ConsoleState& everyRecord) {
      if (record == 3) {
        EXPECT_EQ(screenRows(run.console), screenRows(everyRecord));
      }
    });
  }
}

// About `bytes` of records: a stretch whose first one or two fields run past 9,999 bytes (or,
// with `manyFields`, that have more than 9,999 fields), then records of 1 to 40 short fields of
// which one now and then runs long.
std::string randomFile(std::mt19937& random, size_t bytes, bool manyFields) {
  auto number = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::string data;
  for (int record = number(1, 40); record > 0; --record) {
    if (manyFields) {
      data += line(static_cast<size_t>(number(9999, 10100)), ',');
    } else {
      data += std::string(static_cast<size_t>(number(10000, 10500)), 'x');
      if (number(0, 1) == 1)
        data += ',' + std::string(static_cast<size_t>(number(10000, 10500)), 'y');
      data += "\r\n";
    }
  }
  while (data.size() < bytes) {
    const int count = number(1, 40);
    for (int field = 1; field <= count; ++field) {
      const bool runsLong = number(0, 999) == 0;
      data +=
          std::string(static_cast<size_t>(runsLong ? number(10000, 10500) : number(0, 20)), 'z');
      if (field < count) data += ',';
    }
    data += "\r\n";
  }
  return data;
}

// Every screen the display is given to present during the loop, and the screen the loop leaves,
// is the one that drawing after every record gives.
TEST(RecordLoop, EveryScreenShownIsTheOneDrawingAfterEveryRecordGives) {
  std::mt19937 random(1994);
  for (int runNumber = 0; runNumber < 8; ++runNumber) {
    const std::string data = randomFile(random, 1200 * 1024, runNumber % 2 == 1);
    LoopRun run(data, runNumber % 4 < 2 ? Keys::Ended : Keys::ByPolls);
    ASSERT_GE(run.display.shown.size(), 4u);
    size_t next = 0;
    drawAfterEveryRecord(data, [&](int64_t record, const ConsoleState& everyRecord) {
      for (; next < run.display.shown.size() && run.display.shown[next].recordsRead == record;
           ++next) {
        const Shown& shown = run.display.shown[next];
        ASSERT_EQ(shown.rows, screenRows(everyRecord))
            << "run " << runNumber << " record " << record;
        EXPECT_EQ(shown.cursorRow, everyRecord.cursorRow);
        EXPECT_EQ(shown.cursorColumn, everyRecord.cursorColumn);
      }
      if (record == run.recordsRead) {
        EXPECT_EQ(screenRows(run.console), screenRows(everyRecord)) << "run " << runNumber;
        EXPECT_EQ(run.console.cursorColumn, everyRecord.cursorColumn);
      }
    });
    EXPECT_EQ(next, run.display.shown.size());
  }
}

// Records of 1 to 40 fields, now and then 60, with what sends a record off the plain path: quotes
// that pair at field edges and ones that do not, a delimiter that closes the line, long fields,
// a short record after a long one, LF before a CR, LF alone, 00h, CR CR; and one of the ends
// below.
std::string unevenFile(std::mt19937& random, size_t bytes) {
  auto number = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::string data;
  while (data.size() < bytes) {
    const int count = number(0, 99) == 0 ? 60 : number(1, 40);
    for (int field = 1; field <= count; ++field) {
      const int kind = number(0, 1999);
      std::string text(static_cast<size_t>(kind == 0 ? number(3000, 9000) : number(0, 12)), 'f');
      if (kind < 200) text = '"' + text + ",\"";
      if (kind == 200) text = "f" + text + "\"g";  // a quote within a field
      if (kind == 201 && field < count) text += '\n';
      if (kind == 202) text += '\0';
      data += text;
      if (field < count) data += ',';
    }
    if (number(0, 9) == 0) data += ',';
    data += number(0, 199) == 0 ? "\r\r\n" : number(0, 1999) == 0 ? "\n" : "\r\n";
  }
  // The end: as it is; a quote left open; a record of more fields than any before, then short
  // ones that leave its positions lacking; or records whose held texts leave no room for the
  // next line.
  switch (number(0, 3)) {
    case 1: data += "\"open"; break;
    case 2:
      for (int field = 1; field < 100; ++field) data += "x,";
      data += "x\r\n";
      for (int record = 0; record < 50; ++record) data += "ab,c\r\n";
      break;
    case 3:
      data += std::string(12000, 'x') + ',' + std::string(12000, 'y') + "\r\n";
      data += std::string(16000, 'z') + "\r\n" + std::string(19000, 'w') + "\r\n";
      break;
    default: break;
  }
  return data;
}

// Taking a block's plain records together leaves what taking them one at a time leaves: the
// counter, the table, the held texts, the last record's fields, the failure, and every screen;
// with keys from the terminal, polled after each run, as well.
TEST(RecordLoop, PlainRecordsTakenTogetherLeaveWhatTakingThemOneAtATimeLeaves) {
  std::mt19937 random(26);
  for (int runNumber = 0; runNumber < 16; ++runNumber) {
    const std::string data = unevenFile(random, 1500 * 1024);
    const size_t readBytes = runNumber % 2 == 0 ? 4096 : 65536;
    const LoopRun together(data, runNumber % 4 < 2 ? Keys::Ended : Keys::FromTerminal, readBytes);
    const LoopRun oneByOne(data, Keys::ByPolls, readBytes);
    const std::string what = "run " + std::to_string(runNumber);
    ASSERT_EQ(together.recordsRead, oneByOne.recordsRead) << what;
    EXPECT_EQ(together.failure, oneByOne.failure) << what;
    EXPECT_EQ(together.table.mostFields, oneByOne.table.mostFields) << what;
    EXPECT_EQ(together.table.fewestFields, oneByOne.table.fewestFields) << what;
    EXPECT_EQ(together.table.maxLen, oneByOne.table.maxLen) << what;
    EXPECT_EQ(together.table.minLen, oneByOne.table.minLen) << what;
    EXPECT_EQ(together.space.heldBytes, oneByOne.space.heldBytes) << what;
    EXPECT_EQ(together.fields.fieldCount, oneByOne.fields.fieldCount) << what;
    EXPECT_EQ(together.step, oneByOne.step) << what;
    ASSERT_EQ(together.display.shown.size(), oneByOne.display.shown.size()) << what;
    for (size_t i = 0; i < together.display.shown.size(); ++i) {
      EXPECT_EQ(together.display.shown[i].recordsRead, oneByOne.display.shown[i].recordsRead);
      EXPECT_EQ(together.display.shown[i].rows, oneByOne.display.shown[i].rows) << what;
    }
    EXPECT_EQ(screenRows(together.console), screenRows(oneByOne.console)) << what;
    EXPECT_EQ(together.console.cursorRow, oneByOne.console.cursorRow) << what;
    EXPECT_EQ(together.console.cursorColumn, oneByOne.console.cursorColumn) << what;
  }
}

// A key typed at the terminal stops the loop within the block it came in, after a whole record,
// with the table and the held texts of reading those records one at a time.
TEST(RecordLoop, AKeyFromTheTerminalStopsTheLoopAfterARecordOfItsBlock) {
  // Lines of 16 bytes: every block of 4096 ends with a line, and none is read field by field.
  std::mt19937 random(7);
  std::string data;
  while (data.size() < 600 * 1024) {
    for (int i = 0; i < 14; ++i)
      data += std::uniform_int_distribution<int>(0, 3)(random) == 0 ? ',' : 'x';
    data += "\r\n";
  }
  const LoopRun run(data, Keys::FromTerminal, 4096, 40);
  ASSERT_EQ(run.taken, RecordsTaken::KeyWaiting);
  EXPECT_EQ(run.keyboard.polls, 40);
  size_t taken = 0;  // the bytes of the records read
  for (int64_t record = 0; record < run.recordsRead; ++record) {
    taken = data.find("\r\n", taken) + 2;
  }
  // Polled at least once a block of 4096 bytes: the 40th poll came within the 40th block.
  EXPECT_GT(taken, 0u);
  EXPECT_LE(taken, size_t{40} * 4096);
  const LoopRun reference(data.substr(0, taken), Keys::ByPolls);
  EXPECT_EQ(reference.recordsRead, run.recordsRead);
  EXPECT_EQ(reference.table.maxLen, run.table.maxLen);
  EXPECT_EQ(reference.table.minLen, run.table.minLen);
  EXPECT_EQ(reference.space.heldBytes, run.space.heldBytes);
}

}  // namespace
}  // namespace kelvo
