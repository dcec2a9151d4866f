#include "run/parted_reading.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/part_summary.h"
#include "output/progress_screen.h"
#include "platform/process/host_process.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"
#include "run/part_source.h"

namespace kelvo {

namespace {

// Parts summarised ahead of the one the loop takes, per thread: room for every thread to start
// its next part while the loop merges.
constexpr int PARTS_AHEAD_PER_THREAD = 4;

enum class SlotState { Free, Working, Summarised, Failed };

struct Slot {
  SlotState state = SlotState::Free;
  PartSummary summary;
  int64_t physicalEnd = -1;  // where the part met the physical end of the file, or -1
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
  // Keys from redirected input may still come: the loop reads every part in order, so that each
  // record is followed by its poll, and no other thread claims one.
  bool inOrderOnly = false;
  std::vector<Slot> slots;  // part n's summary is in slots[n % slots.size()]

  Slot& slotOf(int64_t part) { return slots[static_cast<size_t>(part) % slots.size()]; }
  // A part may be claimed while its slot is free: it is within the parts ahead of `taken`.
  bool mayClaim() const {
    return !held && !stopping && !inOrderOnly && nextToClaim < partCount &&
           nextToClaim < taken + static_cast<int64_t>(slots.size());
  }
};

// One thread's reader and working room for the parts it summarises.
struct Summariser {
  Summariser(ByteSource& file, const PartLayout& layout, const std::string& delimiter,
             std::function<bool()> mayRead)
      : source(file, layout, std::move(mayRead)), delimiter(delimiter) {}
  PartSource source;
  std::string delimiter;
  LineReader reader;
  RecordFields fields;
};

// Summarises `part` into `slot`; a failure, or a part cut short, leaves it to be read in order.
SlotState summarise(Summariser& worker, int64_t part, int64_t settingsBytes, Slot& slot) {
  try {
    worker.source.open(part);
    openInput(worker.reader, worker.source, worker.delimiter);
    summarizePart(worker.reader, worker.fields, settingsBytes, slot.summary);
    slot.physicalEnd = worker.source.physicalEnd();
    return worker.source.cutShort() ? SlotState::Failed : SlotState::Summarised;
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
        layout_(file.placedSize(), plan.partBytes),
        delimiter_(loop.reader.delimiter),
        settingsBytes_(loop.space.settingsBytes),
        inOrder_(file, layout_, [this] { return noteKeysEnded(); }),
        own_(file, layout_, delimiter_, [this] { return noKeyWaiting(); }) {
    board_.partCount = layout_.partCount;
    board_.slots.resize(static_cast<size_t>(plan.threads) * PARTS_AHEAD_PER_THREAD);
    board_.inOrderOnly = loop.keyboard.keysFixedByPolls() && loop.keyboard.keysMayCome();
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
    const int64_t others = std::min<int64_t>(plan_.threads, board_.partCount) - 1;
    if (others <= 0) return;
    // Room first: a started thread must reach threads_ without an allocation that could fail and
    // leave it unjoined.
    workers_.reserve(static_cast<size_t>(others));
    threads_.reserve(static_cast<size_t>(others));
    for (int64_t i = 0; i < others; ++i) {
      workers_.push_back(
          std::make_unique<Summariser>(file_, layout_, delimiter_, [this] { return mayGoOn(); }));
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
      const SlotState state = summarise(worker, part, settingsBytes_, slot);
      lock.lock();
      slot.state = state;
      board_.changed.notify_all();
    }
  }

  // Before each read another thread makes: held while the quit question stands, false once the
  // loop stops.
  bool mayGoOn() {
    std::unique_lock lock(board_.mutex);
    board_.changed.wait(lock, [this] { return board_.stopping || !board_.held; });
    return !board_.stopping;
  }

  // A poll of the keyboard, while keys may come.
  bool keyWaiting() { return loop_.keyboard.keysMayCome() && !loop_.keyboard.pollKey().empty(); }

  // Before each block the loop's thread summarises: the keyboard is polled, and a key ends the
  // summary early so that the question is asked at once.
  bool noKeyWaiting() {
    if (keyFound_ || pending_) return false;
    try {
      keyFound_ = keyWaiting();
    } catch (...) {
      pending_ = std::current_exception();  // raised again on the loop's own path
    }
    return !keyFound_ && !pending_;
  }

  // Before each block the loop reads in order: once redirected input has no more keys, the
  // other threads may claim parts. Never cuts the part short.
  bool noteKeysEnded() {
    if (board_.inOrderOnly && !loop_.keyboard.keysMayCome()) {
      {
        std::lock_guard lock(board_.mutex);
        board_.inOrderOnly = false;
      }
      board_.changed.notify_all();
    }
    return true;
  }

  // Takes part `part` in order: merges its summary when another thread has made one it can
  // use, else reads it; meanwhile summarises parts ahead or waits. False when the run ends
  // here: the quit question answered yes, or the input ended in the part.
  bool takePart(int64_t part) {
    noteKeysEnded();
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
        const bool merged = slot.state == SlotState::Summarised && merge(slot);
        bool goOn =
            merged ? !slot.summary.endOfFileMark && slot.physicalEnd < 0 : readInOrder(part);
        // The poll that reading in order makes after the part's last record: a key typed while
        // merged parts follow one another is asked about at once, even after the last part.
        if (merged && slot.summary.records > 0 && keyWaiting() && !answerKey()) goOn = false;
        return finishPart(part, goOn);
      }
      if (board_.mayClaim()) {
        summariseAhead(lock);
      } else {
        board_.changed.wait_for(lock, std::chrono::milliseconds(1));
        lock.unlock();
        keyFound_ = keyWaiting();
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
    const SlotState state = summarise(own_, ahead, settingsBytes_, slot);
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

  // Reads the part with the record loop, after the records before it; a key asks the question
  // there, with the other threads held as for any other. False when the run ends here.
  bool readInOrder(int64_t part) {
    inOrder_.open(part);
    openInput(loop_.reader, inOrder_, delimiter_);
    while (takeRecords(loop_) == RecordsTaken::KeyWaiting) {
      if (!answerKey()) return false;
    }
    return !loop_.reader.endOfFileMark && inOrder_.physicalEnd() < 0;
  }

  // Merges a summary whose result cannot depend on what came before it; false for one that
  // must be read in order. A summary that met the physical end stands for reading in order
  // meeting it now, unless the file has grown since: reading in order would go on into the new
  // bytes. Either way the input ends in that part: the parts after it are empty (its end was
  // searched for in their bytes), and after the end is met reading in order looks no further,
  // however the file grows.
  bool merge(const Slot& slot) {
    const PartSummary& summary = slot.summary;
    if (!partFits(summary, loop_.space) || summary.largestValue > FITTING_SCREEN_VALUE ||
        grownSince(slot.physicalEnd)) {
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

  // The file holds bytes at `end`, a place where a summary met the physical end (-1: none).
  bool grownSince(int64_t end) {
    char byte = 0;
    return end >= 0 && file_.readAt(&byte, 1, end) > 0;
  }

  RecordLoop& loop_;
  ByteSource& file_;
  const PartPlan plan_;
  const PartLayout layout_;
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
