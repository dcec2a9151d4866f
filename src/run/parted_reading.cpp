#include "run/parted_reading.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/part_boundary.h"
#include "analysis/part_summary.h"
#include "output/progress_screen.h"
#include "platform/process/host_process.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"

namespace kelvo {

namespace {

constexpr int64_t NO_END = std::numeric_limits<int64_t>::max();

// Parts summarised ahead of the one the loop takes, per thread: room for every thread to start
// its next part while the loop merges.
constexpr int PARTS_AHEAD_PER_THREAD = 4;

// The bytes of one part of the file as a source of their own. Part n holds the lines that
// begin behind a sure line end at or after n * partBytes (part_boundary.h), up to the first such
// line start at or after (n + 1) * partBytes; part 0 begins at 0, and the last part reads to the
// physical end, however far the file has grown. A part with no such line start in its own bytes
// is empty: its lines belong to the part before. The end is searched for only when the reads
// reach the next part's bytes, so that a part's first records come at once even when its last
// line runs on for gigabytes. Before each read the source asks `mayRead`, which can hold the
// thread or end the part early (false).
class PartSource final : public ByteSource {
 public:
  PartSource(ByteSource& file, std::function<bool()> mayRead)
      : file_(file), mayRead_(std::move(mayRead)) {}

  void open(int64_t part, int64_t partCount, int64_t partBytes) {
    const int64_t from = part * partBytes;
    const int64_t begin = part == 0 ? 0 : partStart(file_, from, from + partBytes);
    endFound_ = begin == NO_PART_START || part + 1 == partCount;
    at_ = begin == NO_PART_START ? 0 : begin;
    end_ = begin == NO_PART_START ? 0 : endFound_ ? NO_END : from + partBytes;
  }

  size_t read(char* buffer, size_t capacity) override {
    if (at_ >= end_ && !endFound_) {
      const int64_t end = partStart(file_, end_, NO_END);
      end_ = end == NO_PART_START ? NO_END : end;
      endFound_ = true;
    }
    if (at_ >= end_ || !mayRead_()) return 0;
    const auto wanted =
        static_cast<size_t>(std::min<int64_t>(end_ - at_, static_cast<int64_t>(capacity)));
    const size_t got = file_.readAt(buffer, wanted, at_);
    at_ += static_cast<int64_t>(got);
    return got;
  }

  // The file stays open for the other parts; the run closes it through the loop's reader.
  void close() override {}

 private:
  ByteSource& file_;
  std::function<bool()> mayRead_;
  int64_t at_ = 0;
  int64_t end_ = 0;  // the part's end once found, else where the next part's bytes begin
  bool endFound_ = true;
};

enum class SlotState { Free, Working, Summarised, Failed };

struct Slot {
  SlotState state = SlotState::Free;
  PartSummary summary;
};

// What the threads share, guarded by `mutex`. Parts below nextToClaim have been taken, each by
// one thread; the loop has used the parts below `taken`.
struct PartBoard {
  std::mutex mutex;
  std::condition_variable changed;
  int64_t partCount = 0;
  int64_t nextToClaim = 0;
  int64_t taken = 0;
  bool held = false;  // the quit question is on the screen
  bool stopping = false;
  std::vector<Slot> slots;  // part n's summary is in slots[n % slots.size()]

  Slot& slotOf(int64_t part) { return slots[static_cast<size_t>(part) % slots.size()]; }
  // A part may be claimed while its slot is free: it is within the parts ahead of `taken`.
  bool mayClaim() const {
    return !held && !stopping && nextToClaim < partCount &&
           nextToClaim < taken + static_cast<int64_t>(slots.size());
  }
};

// One thread's reader and working room for the parts it summarises.
struct Summariser {
  Summariser(ByteSource& file, const std::string& delimiter, std::function<bool()> mayRead)
      : source(file, std::move(mayRead)), delimiter(delimiter) {}
  PartSource source;
  std::string delimiter;
  LineReader reader;
  RecordFields fields;
};

// Summarises `part` into its slot; any failure leaves the part to be read in order.
SlotState summarise(Summariser& worker, const PartBoard& board, int64_t part, int64_t partBytes,
                    int64_t settingsBytes, PartSummary& summary) {
  try {
    worker.source.open(part, board.partCount, partBytes);
    openInput(worker.reader, worker.source, worker.delimiter);
    summarizePart(worker.reader, worker.fields, settingsBytes, summary);
    return SlotState::Summarised;
  } catch (...) {
    return SlotState::Failed;
  }
}

// The parted run: the board, the other threads, and the loop's side.
class PartedRun {
 public:
  PartedRun(RecordLoop& loop, ByteSource& file, const PartPlan& plan)
      : loop_(loop),
        file_(file),
        plan_(plan),
        delimiter_(loop.reader.delimiter),
        settingsBytes_(loop.space.settingsBytes),
        inOrder_(file, [] { return true; }),
        own_(file, delimiter_, [this] { return noKeyWaiting(); }) {
    const int64_t size = file.placedSize();
    board_.partCount = (size + plan.partBytes - 1) / plan.partBytes;
    board_.slots.resize(static_cast<size_t>(plan.threads) * PARTS_AHEAD_PER_THREAD);
  }
  PartedRun(const PartedRun&) = delete;
  PartedRun& operator=(const PartedRun&) = delete;

  ~PartedRun() {
    {
      std::lock_guard lock(board_.mutex);
      board_.stopping = true;
    }
    board_.changed.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void run() {
    board_.nextToClaim = 1;  // part 0 is the loop's: a key waiting at the start is met in order
    startThreads();
    bool goOn = readInOrder(0);
    for (int64_t part = 1; goOn && part < board_.partCount; ++part) goOn = takePart(part);
  }

 private:
  void startThreads() {
    const int64_t threads = std::min<int64_t>(plan_.threads, board_.partCount);
    for (int64_t i = 1; i < threads; ++i) {
      workers_.push_back(
          std::make_unique<Summariser>(file_, delimiter_, [this] { return mayGoOn(); }));
      try {
        threads_.push_back(
            startQuietThread([this, worker = workers_.back().get()] { work(*worker); }));
      } catch (const std::system_error&) {
        break;  // fewer threads: the loop summarises and reads whatever the others do not
      }
    }
  }

  // Another thread: claims the next part and summarises it, until the loop stops.
  void work(Summariser& worker) {
    std::unique_lock lock(board_.mutex);
    for (;;) {
      board_.changed.wait(lock, [this] { return board_.stopping || board_.mayClaim(); });
      if (board_.stopping) return;
      const int64_t part = board_.nextToClaim++;
      Slot& slot = board_.slotOf(part);
      slot.state = SlotState::Working;
      lock.unlock();
      const SlotState state =
          summarise(worker, board_, part, plan_.partBytes, settingsBytes_, slot.summary);
      lock.lock();
      slot.state = state;
      board_.changed.notify_all();
    }
  }

  // Before each block another thread reads: held while the quit question stands, false once
  // the loop stops.
  bool mayGoOn() {
    std::unique_lock lock(board_.mutex);
    board_.changed.wait(lock, [this] { return board_.stopping || !board_.held; });
    return !board_.stopping;
  }

  // Before each block the loop's thread summarises: the keyboard is polled, and a key ends the
  // summary early so that the question is asked at once.
  bool noKeyWaiting() {
    if (keyFound_ || pending_) return false;
    try {
      keyFound_ = !loop_.keyboard.pollKey().empty();
    } catch (...) {
      pending_ = std::current_exception();  // raised again on the loop's own path
    }
    return !keyFound_ && !pending_;
  }

  // Takes part `part` in order: merges its summary when another thread has made one it can
  // use, else reads it; meanwhile summarises parts ahead or waits. False when the run ends
  // here (the quit question answered yes, or a 1Ah ended the input).
  bool takePart(int64_t part) {
    std::unique_lock lock(board_.mutex);
    for (;;) {
      if (board_.stopping) return false;
      Slot& slot = board_.slotOf(part);
      if (board_.nextToClaim == part) {
        ++board_.nextToClaim;
        lock.unlock();
        return finishPart(part, readInOrder(part));
      }
      if (slot.state == SlotState::Summarised || slot.state == SlotState::Failed) {
        lock.unlock();
        const bool goOn = slot.state == SlotState::Summarised && merge(slot.summary)
                              ? !slot.summary.endOfFileMark
                              : readInOrder(part);
        return finishPart(part, goOn);
      }
      if (board_.mayClaim()) {
        summariseAhead(lock);
      } else {
        board_.changed.wait_for(lock, std::chrono::milliseconds(1));
        lock.unlock();
        keyFound_ = !loop_.keyboard.pollKey().empty();
        if (keyFound_ && !answerKey()) return false;
        lock.lock();
      }
    }
  }

  // The loop's thread summarises the next free part while the one it needs is in other hands.
  void summariseAhead(std::unique_lock<std::mutex>& lock) {
    const int64_t ahead = board_.nextToClaim++;
    Slot& slot = board_.slotOf(ahead);
    slot.state = SlotState::Working;
    lock.unlock();
    SlotState state = summarise(own_, board_, ahead, plan_.partBytes, settingsBytes_, slot.summary);
    if (keyFound_ || pending_) state = SlotState::Failed;  // cut short: read it in order
    lock.lock();
    slot.state = state;
    if (pending_ || keyFound_) {
      lock.unlock();
      if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
      const bool goOn = answerKey();
      lock.lock();
      if (!goOn) board_.stopping = true;
    }
  }

  // A key was found waiting: the quit question, with the other threads held. False for yes.
  bool answerKey() {
    keyFound_ = false;
    drawProgress(loop_);
    {
      std::lock_guard lock(board_.mutex);
      board_.held = true;
    }
    bool yes = false;
    try {
      yes = askQuit(loop_);
    } catch (...) {
      release(false);
      throw;
    }
    release(!yes);
    return !yes;
  }

  void release(bool goOn) {
    {
      std::lock_guard lock(board_.mutex);
      board_.held = false;
      board_.stopping = !goOn;
    }
    board_.changed.notify_all();
  }

  // The part is used: its slot is free for a part further ahead.
  bool finishPart(int64_t part, bool goOn) {
    {
      std::lock_guard lock(board_.mutex);
      board_.slotOf(part).state = SlotState::Free;
      board_.taken = part + 1;
      if (!goOn) board_.stopping = true;
    }
    board_.changed.notify_all();
    return goOn && !board_.stopping;
  }

  // Reads the part with the record loop, after the records before it.
  bool readInOrder(int64_t part) {
    inOrder_.open(part, board_.partCount, plan_.partBytes);
    openInput(loop_.reader, inOrder_, delimiter_);
    return takeRecords(loop_) && !loop_.reader.endOfFileMark;
  }

  // Merges a summary whose result cannot depend on what came before it; false for one that
  // must be read in order.
  bool merge(const PartSummary& summary) {
    if (!partFits(summary, loop_.space) || summary.largestValue > FITTING_SCREEN_VALUE) {
      return false;
    }
    mergePart(summary, loop_.table, loop_.fields, loop_.space, loop_.recordsRead);
    if (summary.records > 0) {
      loop_.screen.progress = Progress::Folded;
      drawProgress(loop_);
      loop_.display.update(loop_.console);
    }
    return true;
  }

  RecordLoop& loop_;
  ByteSource& file_;
  const PartPlan plan_;
  const std::string delimiter_;
  const int64_t settingsBytes_;
  PartBoard board_;
  PartSource inOrder_;  // the part the loop reads in order
  Summariser own_;      // the parts the loop's thread summarises ahead
  bool keyFound_ = false;
  std::exception_ptr pending_;
  std::vector<std::unique_ptr<Summariser>> workers_;
  std::vector<std::thread> threads_;
};

}  // namespace

bool readsInParts(const PartPlan& plan, const ByteSource& input) {
  return plan.threads > 1 && plan.partBytes > 0 && input.placedSize() >= 2 * plan.partBytes;
}

void runPartedLoop(RecordLoop& loop, ByteSource& input, const PartPlan& plan) {
  try {
    PartedRun(loop, input, plan).run();
  } catch (...) {
    loop.reader.source = &input;
    drawProgress(loop);
    throw;
  }
  // The parts' sources are gone with the run: the reader closes the file itself.
  loop.reader.source = &input;
  drawProgress(loop);
}

}  // namespace kelvo
