#include "run/record_loop.h"

#include "analysis/field_splitter.h"
#include "analysis/loop_copies.h"
#include "analysis/plain_records.h"
#include "output/progress_screen.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"

namespace kelvo {

bool isYesAnswer(std::string_view key) {
  // Upper-casing can make Y only of y and of 98h (y with diaeresis); an extended key's first
  // character is 00h, so its scan code 59h, 79h or 98h answers yes.
  for (char c : key)
    if (c == 'Y' || c == 'y' || static_cast<unsigned char>(c) == 0x98) return true;
  return false;
}

namespace {

// The counter and the table are drawn once per DRAW_BYTES of input (a record weighing its line
// and RECORD_WEIGHT more), each time followed by the display's chance to present a frame.
// Drawing them after every record costs about 40 ns a record (progress_bench); on 256 MB of
// 12-byte lines the run took 2.0 s, now 0.8 s.
constexpr int64_t DRAW_BYTES = int64_t{256} * 1024;
constexpr int64_t RECORD_WEIGHT = 32;

}  // namespace

// The counter is drawn when a record is counted, the table once it is folded. A record counted
// but not folded (its read or split failed) shows the table of the records before it and leaves
// the cursor behind the counter; the cells of the two never overlap, so only the order differs.
void drawProgress(RecordLoop& loop) {
  LoopScreen& screen = loop.screen;
  if (screen.progress == Progress::Folded) {
    showRecordCounter(loop.console, loop.recordsRead);
    showFieldTable(loop.console, screen.table, loop.table);
  } else if (screen.progress == Progress::Counted) {
    if (loop.recordsRead > 1) showFieldTable(loop.console, screen.table, loop.table);
    showRecordCounter(loop.console, loop.recordsRead);
  }
  screen.progress = Progress::Drawn;
}

bool askQuit(RecordLoop& loop) {
  drawProgress(loop);
  loop.step = RunStep::Asking;
  showQuitPrompt(loop.console);
  loop.display.flush(loop.console);
  // The end of redirected input answers no.
  if (isYesAnswer(loop.keyboard.waitKey())) {
    showAborted(loop.console);
    return true;
  }
  clearQuitPrompt(loop.console);
  return false;
}

namespace {

// After a record, its draw budget taken: the counter and the table are drawn when the budget is
// used up, then the display may present them; the table also as soon as tableDrawDue asks.
void drawAfterRecord(RecordLoop& loop, int64_t& drawBudget) {
  if (drawBudget < 0) {
    drawBudget = DRAW_BYTES;
    drawProgress(loop);
    loop.display.update(loop.console);
  } else if (tableDrawDue(loop.screen.table, loop.table)) {
    drawProgress(loop);
  }
}

// Takes the plain records of the block from the reader's place on (plain_records.h). Taking one
// cannot change what the screen must show, so while the table needs no draw they are taken
// together, up to the draw that a used-up budget brings or the block's end, unless keys may come
// whose record is fixed by the count of polls (redirected input): then each record is followed
// by its poll. A terminal's keys come in their own time, and a run of a block at most lets one
// wait a fraction of the millisecond a poll may take to find it: at a terminal, records taken
// one at a time took 1.7 to 2.5 times as long. True when it took a record.
template <int32_t W>
[[gnu::always_inline]] inline bool takePlainRecords(RecordLoop& loop, int64_t& drawBudget) {
  const Keyboard& keyboard = loop.keyboard;
  if ((keyboard.keysMayCome() && keyboard.keysFixedByPolls()) ||
      tableDrawDue(loop.screen.table, loop.table)) {
    return false;
  }
  int64_t unused = 0;
  const int64_t records = takePlainLines<W, false>(loop.reader, loop.fields, loop.space, loop.table,
                                                   drawBudget, RECORD_WEIGHT, unused);
  if (records == 0) return false;
  loop.recordsRead += records;
  loop.screen.progress = Progress::Folded;
  drawAfterRecord(loop, drawBudget);
  return true;
}

// The loop, run in the copy compiled for the vector target in use (loop_copies.h).
struct TakeRecords {
  template <int32_t W>
  [[gnu::always_inline]] static RecordsTaken run(RecordLoop& loop) {
    LoopScreen& screen = loop.screen;
    LineReader& reader = loop.reader;
    RecordFields& fields = loop.fields;
    StringSpace& space = loop.space;
    FieldLengthTable& table = loop.table;
    int64_t drawBudget = DRAW_BYTES;
    while (!inputAtEnd(reader)) {
      if (takePlainRecords<W>(loop, drawBudget)) {
        if (loop.keyboard.keysMayCome() && !loop.keyboard.pollKey().empty()) {
          return RecordsTaken::KeyWaiting;
        }
        continue;
      }
      ++loop.recordsRead;
      screen.progress = Progress::Counted;
      const std::string_view line = readLine(reader, space);
      splitRecord<W>(classifiedLine(reader), fields, space);
      addRecord<W>(table, fields);
      screen.progress = Progress::Folded;
      drawBudget -= static_cast<int64_t>(line.size()) + RECORD_WEIGHT;
      drawAfterRecord(loop, drawBudget);
      if (loop.keyboard.keysMayCome() && !loop.keyboard.pollKey().empty()) {
        return RecordsTaken::KeyWaiting;
      }
    }
    return RecordsTaken::InputEnded;
  }
};

}  // namespace

RecordsTaken takeRecords(RecordLoop& loop) { return runLoopCopy<TakeRecords>(loop); }

void runRecordLoop(RecordLoop& loop) {
  try {
    while (takeRecords(loop) == RecordsTaken::KeyWaiting && !askQuit(loop)) {
    }
  } catch (...) {
    // A failure is reported below the screen its step leaves; the failure itself goes on to
    // the trap. Not drawn in a destructor: running out of memory here must reach the trap too.
    drawProgress(loop);
    throw;
  }
  drawProgress(loop);
}

}  // namespace kelvo
