// The record loop over arbitrary bytes read in parts of a fuzzer-chosen size on 1 to 4 threads,
// against the same loop reading them in order: the same counter, table, held field texts,
// failure, reader state and screen, whichever parts the other threads summarise first. Keys
// may come from redirected input or from a terminal, and the file may grow while the first quit
// question stands.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "analysis/field_length_table.h"
#include "analysis/line_reader.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"
#include "base/failure.h"
#include "base/limits.h"
#include "base/run_settings.h"
#include "fuzz_input.h"
#include "growing_file.h"
#include "memory_platform.h"
#include "output/progress_screen.h"
#include "output/text_console.h"
#include "platform/file_system/byte_source.h"
#include "run/parted_reading.h"
#include "run/record_loop.h"

namespace kelvo::fuzz {
namespace {

constexpr std::string_view INPUT_PATH = "DATA.TXT";

// How long the loop's thread waits for the others at one read, and at all reads of a run.
constexpr auto PACE_WAIT = std::chrono::milliseconds(1);
constexpr auto PACE_BUDGET = std::chrono::milliseconds(20);

// The file as the parted loop reads it, the loop's own thread held back at each placed read
// until the other threads have made `lead` reads since its last one (or a while has passed).
// Left alone, the loop's thread is well ahead before the others have started and reads most
// parts of a small file itself; held back, it meets more summaries made, half made and failed.
class PacedSource final : public ByteSource {
 public:
  PacedSource(ByteSource& file, int lead) : file_(file), lead_(lead) {}

  size_t read(char* buffer, size_t capacity) override { return file_.read(buffer, capacity); }
  void close() override { file_.close(); }
  int64_t placedSize() const override { return file_.placedSize(); }
  size_t readAt(char* buffer, size_t capacity, int64_t offset) override {
    if (std::this_thread::get_id() == loopThread_) {
      waitForOthers();
    } else {
      std::lock_guard lock(mutex_);
      ++othersReads_;
      othersRead_.notify_one();
    }
    return file_.readAt(buffer, capacity, offset);
  }

 private:
  void waitForOthers() {
    if (lead_ == 0 || budget_ <= std::chrono::steady_clock::duration::zero()) return;
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    const int64_t due = seen_ + lead_;
    othersRead_.wait_for(lock, PACE_WAIT, [&] { return othersReads_ >= due; });
    seen_ = othersReads_;
    budget_ -= std::chrono::steady_clock::now() - start;
  }

  ByteSource& file_;
  const int lead_;
  const std::thread::id loopThread_ = std::this_thread::get_id();
  std::chrono::steady_clock::duration budget_ = PACE_BUDGET;
  std::mutex mutex_;
  std::condition_variable othersRead_;
  int64_t othersReads_ = 0;
  int64_t seen_ = 0;
};

// The keys of a run. From redirected input, every poll and the question's wait take the next of
// `keys`, and at their end no key can come. At a terminal, one key is found by the first poll
// that finds `records` records read on, and the question is answered with the first of `keys`.
// The first question runs `onFirstQuestion`; `askedAt` is the count of records it came after.
class FuzzKeys final : public Keyboard {
 public:
  FuzzKeys(bool redirected, std::string keys, int64_t records, const int64_t& recordsRead,
           std::function<void()> onFirstQuestion)
      : Keyboard(redirected),
        keys_(std::move(keys)),
        records_(records),
        recordsRead_(recordsRead),
        onFirstQuestion_(std::move(onFirstQuestion)) {}

  std::string pollKey() override {
    if (keysFixedByPolls()) return next();
    if (typed_ || recordsRead_ < records_) return "";
    typed_ = true;
    return "x";
  }
  std::string waitKey() override {
    if (askedAt < 0) {
      askedAt = recordsRead_;
      if (onFirstQuestion_) onFirstQuestion_();
    }
    return keysFixedByPolls() ? next() : keys_.substr(0, 1);
  }

  int64_t askedAt = -1;
  size_t keysTaken() const { return taken_; }

 private:
  std::string next() {
    if (taken_ == keys_.size()) {
      noMoreKeys();
      return "";
    }
    return std::string(1, keys_[taken_++]);
  }

  const std::string keys_;
  const int64_t records_;
  const int64_t& recordsRead_;
  std::function<void()> onFirstQuestion_;
  size_t taken_ = 0;
  bool typed_ = false;
};

// How the keys of a run come (bits 5 and 6 of the threads byte).
enum class KeyMode {
  None,        // no key, from redirected input that has ended
  Redirected,  // bytes of redirected input
  Typed,       // a key typed at a terminal
  TypedLater,  // the same, with the loop's thread held back until a read has met the end
};

// A run's record loop over the file in memory, below the run header, with the keys of `mode`.
// The file's last `later` bytes come when the first quit question is asked.
struct Reading {
  Reading(std::string_view data, size_t later, const std::string& delimiter, int64_t settingsBytes,
          KeyMode mode, std::string keys, int64_t keyAt)
      : source(data, later),
        space{settingsBytes},
        keyboard(mode == KeyMode::None || mode == KeyMode::Redirected, std::move(keys), keyAt,
                 recordsRead, [this] { source.grow(); }) {
    startConsole(console, 25, 1, 1);
    showRunHeader(console, RunSettings{std::string(INPUT_PATH), delimiter, ""});
    resetTable(table);
    openInput(reader, source, delimiter);
  }

  void read(auto&& loopOver) {
    try {
      loopOver(loop);
    } catch (const Failure& caught) {
      failure = caught.code;
    }
  }

  GrowingFile source;
  LineReader reader;
  StringSpace space;
  RecordFields fields;
  FieldLengthTable table;
  int64_t recordsRead = 0;
  ConsoleState console;
  MemoryDisplay display;
  FuzzKeys keyboard;
  RunStep step = RunStep::Reading;
  RecordLoop loop{reader, space, fields, table, recordsRead, console, display, keyboard, step};
  int failure = 0;
};

// Everything the run goes on with: the counter, the failure, the table, the held texts (and
// the lengths they are made of), what the reader tells about a long line, the step, the keys of
// redirected input taken and the screen's cells and cursor.
void expectSameRun(const Reading& inOrder, const Reading& inParts) {
  expect(inOrder.recordsRead == inParts.recordsRead, "recordsRead");
  expect(inOrder.failure == inParts.failure, "failure code");
  expect(inOrder.table.mostFields == inParts.table.mostFields, "mostFields");
  expect(inOrder.table.fewestFields == inParts.table.fewestFields, "fewestFields");
  for (int32_t i = 1; i <= inOrder.table.mostFields; ++i) {
    expect(inOrder.table.minLen[i] == inParts.table.minLen[i], "minLen");
    expect(inOrder.table.maxLen[i] == inParts.table.maxLen[i], "maxLen");
    expect(inOrder.fields.fieldLength[i] == inParts.fields.fieldLength[i], "held field length");
  }
  expect(inOrder.space.heldBytes == inParts.space.heldBytes, "heldBytes");
  expect(inOrder.reader.longLineHeldLineFeed == inParts.reader.longLineHeldLineFeed,
         "longLineHeldLineFeed");
  expect(inOrder.step == inParts.step, "step");
  expect(inOrder.keyboard.keysTaken() == inParts.keyboard.keysTaken(), "keys taken");
  expect(inOrder.console.cells.size() == inParts.console.cells.size(), "screen size");
  for (size_t i = 0; i < inOrder.console.cells.size(); ++i) {
    const Cell& a = inOrder.console.cells[i];
    const Cell& b = inParts.console.cells[i];
    expect(a.ch == b.ch && a.attr == b.attr, "screen cell");
  }
  expect(inOrder.console.cursorRow == inParts.console.cursorRow &&
             inOrder.console.cursorColumn == inParts.console.cursorColumn,
         "cursor");
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: two bytes for the part size (1 to 4096), a byte for the threads (1 to 4, bits 0-1),
// how many reads of the others the loop's thread waits for at each of its own (0 to 3, bits
// 2-3), whether the part size counts in 16-byte units (bit 4: parts that can hold a line of
// a field past the screen's widths and the records after it) and how keys come (bits 5-6,
// KeyMode), the delimiter's length (0 to 3) and bytes, two bytes for the settings texts' share
// of the string space (0 to all of it). With keys: redirected, a byte for their count and the
// keys; typed, two bytes for the records read before the key comes and a byte for the answer;
// either way then two bytes for how many of the file's last bytes come with the first question.
// Then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  using fuzz::KeyMode;
  fuzz::FuzzInput input(data, size);
  const auto partBytes = static_cast<int64_t>(input.number(2) % 4096) + 1;
  const uint8_t threadsAndLead = input.byte();
  const PartPlan plan{partBytes * (threadsAndLead & 16 ? 16 : 1), threadsAndLead % 4 + 1};
  const auto mode = static_cast<KeyMode>(threadsAndLead / 32 % 4);
  const std::string delimiter(input.bytes(input.byte() % 4));
  const auto settingsBytes = static_cast<int64_t>(input.number(2) % (STRING_SPACE + 1));
  std::string keys;
  int64_t keyAt = std::numeric_limits<int64_t>::max();
  uint64_t later = 0;
  if (mode == KeyMode::Redirected) keys = input.bytes(input.byte());
  if (mode == KeyMode::Typed || mode == KeyMode::TypedLater) {
    keyAt = static_cast<int64_t>(input.number(2));
    keys = input.bytes(1);
  }
  if (mode != KeyMode::None) later = input.number(2);
  const std::string_view file = input.rest();
  later %= file.size() + 1;

  // Keys at a terminal come in their own time: reading in order meets the key where reading in
  // parts asked the question, or nowhere.
  fuzz::Reading inParts(file, later, delimiter, settingsBytes, mode, keys, keyAt);
  if (mode == KeyMode::TypedLater) {
    const auto deadline = std::chrono::steady_clock::now() + fuzz::PACE_BUDGET;
    inParts.source.holdOpener = [&inParts, deadline] {
      return inParts.source.endMet > 0 || std::chrono::steady_clock::now() > deadline;
    };
  }
  fuzz::PacedSource paced(inParts.source, threadsAndLead / 4 % 4);
  inParts.read([&](RecordLoop& loop) { runPartedLoop(loop, paced, plan); });
  if (mode == KeyMode::Typed || mode == KeyMode::TypedLater) {
    keyAt = inParts.keyboard.askedAt < 0 ? std::numeric_limits<int64_t>::max()
                                         : inParts.keyboard.askedAt;
  }
  fuzz::Reading inOrder(file, later, delimiter, settingsBytes, mode, keys, keyAt);
  inOrder.read([](RecordLoop& loop) { runRecordLoop(loop); });
  fuzz::expectSameRun(inOrder, inParts);
  return 0;
}
