/*
 * Drives the live terminal. TerminalDisplay turns each CellScreen into one presenter frame sent in
 * a single write; update() sends at most one frame per FRAME_NS, while flush, showCursor and
 * finish present at once. Before presenting, a repaint request raised by the signal handlers
 * resets the view and repaints the screen last shown. TerminalKeyboard feeds bytes read from the
 * terminal into the key decoder, reading at most once per timer tick unless reads keep finding
 * bytes, and turns a pending escape sequence into keys after ESCAPE_WAIT_MS of silence.
 */
#include "platform/terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/cell_screen.h"
#include "platform/terminal/terminal_guard.h"

namespace kelvo {

namespace {

// Integer division gives 16,666,666 ns between frames.
constexpr int64_t FRAME_NS = 1'000'000'000 / 60;  // at most about 60 frames a second
constexpr int64_t ESCAPE_WAIT_MS = 25;            // a lone ESC with nothing behind it is Escape
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";

// The kernel's coarse clock, read without a system call, to within a few milliseconds.
int64_t coarseMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The exact clock, for the frames: the coarse one moves in steps of 4 ms here. Read once per
// update, which the record loop calls at most once per 256 KiB of input.
int64_t monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

TerminalSize terminalSize(int fd) {
  winsize size{};
  // A failed query or a reported size of zero falls back to the struct's 25 by 80.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

CursorQuery askCursorPosition(int out, int in, int timeoutMs) {
  CursorQuery query;
  writeTerminalBytes(out, "\x1b[6n");
  const int64_t deadline = coarseMs() + timeoutMs;
  std::string got;
  // The time left is recomputed from the deadline on every pass, so interrupted polls and partial
  // reads never stretch the wait beyond timeoutMs.
  for (int64_t left = timeoutMs; left > 0; left = deadline - coarseMs()) {
    pollfd waiting{in, POLLIN, 0};
    int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    if (std::optional<CursorReport> report = findCursorReport(got)) {
      query.row = report->row;
      query.column = report->column;
      // Only the report itself is cut out. Keys typed before and after it are kept in order for
      // the keyboard.
      query.typedAhead = got.substr(0, report->begin) + got.substr(report->end);
      return query;
    }
  }
  // No report arrived, so row stays 0 and every byte read counts as typed ahead.
  query.typedAhead = std::move(got);
  return query;
}

TerminalDisplay::TerminalDisplay(int fd, int cursorRow, int cursorColumn) : fd_(fd) {
  TerminalSize size = terminalSize(fd);
  resetView(view_, size.rows, size.columns);
  // A position outside the terminal's size is ignored, and the cursor stays unknown.
  if (cursorRow >= 1 && cursorRow <= size.rows && cursorColumn >= 1 &&
      cursorColumn <= size.columns) {
    view_.cursorRow = cursorRow;
    view_.cursorColumn = cursorColumn;
  }
  writeTerminalBytes(fd_, HIDE_CURSOR);
}

void TerminalDisplay::update(CellScreen& screen) {
  if (monotonicNs() - lastFrameNs_ < FRAME_NS) return;
  repaintIfAsked();
  present(screen);
}

void TerminalDisplay::flush(CellScreen& screen) {
  repaintIfAsked();
  present(screen);
}

void TerminalDisplay::showCursor(CellScreen& screen, bool visible) {
  repaintIfAsked();
  std::string_view change;
  // The cursor change is only sent when visibility actually changes. It goes after the frame, so
  // the cursor appears at its final place.
  if (visible != cursorVisible_) change = visible ? SHOW_CURSOR : HIDE_CURSOR;
  cursorVisible_ = visible;
  present(screen, change);
}

void TerminalDisplay::finish(CellScreen& screen) {
  if (finished_) return;
  repaintIfAsked();
  std::string out = presentConsole(view_, screen);
  // The last frame and the hand-back travel in one write. Disarming afterwards leaves the signal
  // path to restore only the terminal settings.
  out += leaveTerminal(view_, screen);
  writeTerminalBytes(fd_, out);
  finished_ = true;
  cursorVisible_ = true;
  disarmDisplayRestore();
}

void TerminalDisplay::repaintIfAsked() {
  // Once finished, requests are left untaken. Otherwise this call consumes the one-shot flag.
  if (finished_ || !takeRepaintRequest()) return;
  TerminalSize size = terminalSize(fd_);
  resetView(view_, size.rows, size.columns);
  writeTerminalBytes(fd_, cursorVisible_ ? SHOW_CURSOR : HIDE_CURSOR);
  if (shown_) present(*shown_);
}

void TerminalDisplay::present(CellScreen& screen, std::string_view after) {
  if (finished_) return;
  shown_ = &screen;
  std::string out = presentConsole(view_, screen);
  out += after;
  if (!out.empty()) writeTerminalBytes(fd_, out);
  // This keeps the guard's line end in step with the row the cursor ends on, in case the run is
  // cut short.
  setLineEndOnRestore(rowHoldsText(screen, screen.cursorRow));
  lastFrameNs_ = monotonicNs();
}

TerminalKeyboard::TerminalKeyboard(int fd, std::string_view typedAhead,
                                   std::function<void()> whileWaiting)
    : fd_(fd), whileWaiting_(std::move(whileWaiting)) {
  // Keys typed before the keyboard existed are decoded first, so they come out ahead of anything
  // read later.
  decodeKeyBytes(decoder_, typedAhead);
  lastByteMs_ = coarseMs();
}

std::string TerminalKeyboard::pollKey() {
  if (!decoder_.keys.empty()) return takeKey(decoder_);
  // A read is due when the timer was not ticking (first call after a wait or a pause), when a tick
  // has passed since the last read, or when the last read found bytes.
  const bool due = !ticker_.ticking() || ticker_.ticks() != lastReadTick_ || lastReadFoundBytes_;
  ticker_.keepTicking();
  // With no read due, a pending sequence can still expire, so that a lone ESC is delivered.
  if (!due && !keySequencePending(decoder_)) return {};
  if (due) {
    lastReadTick_ = ticker_.ticks();
    readAvailable();
  }
  expireIfDue(coarseMs());
  return takeKey(decoder_);
}

std::string TerminalKeyboard::waitKey() {
  // Stopping the ticker makes the next pollKey after the wait read at once.
  ticker_.stop();
  for (;;) {
    if (whileWaiting_) whileWaiting_();
    if (!decoder_.keys.empty()) return takeKey(decoder_);
    if (ended_) {
      expireKeySequence(decoder_);
      return takeKey(decoder_);
    }
    int timeout = -1;
    if (keySequencePending(decoder_)) {
      // Example: the last byte arrived 10 ms ago, so poll waits 15 ms before the ESC stands alone.
      int64_t left = ESCAPE_WAIT_MS - (coarseMs() - lastByteMs_);
      if (left <= 0) {
        expireKeySequence(decoder_);
        continue;
      }
      timeout = static_cast<int>(left);
    }
    pollfd waiting{fd_, POLLIN, 0};
    int ready = poll(&waiting, 1, timeout);
    if (ready > 0)
      readAvailable();
    else if (ready < 0 && errno != EINTR)
      ended_ = true;
  }
}

void TerminalKeyboard::readAvailable() {
  lastReadFoundBytes_ = false;
  if (ended_) return;
  pollfd waiting{fd_, POLLIN, 0};
  // A zero-timeout poll keeps this call from ever blocking.
  if (poll(&waiting, 1, 0) <= 0) return;
  if (waiting.revents & POLLIN) {
    char buffer[256];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      decodeKeyBytes(decoder_, std::string_view(buffer, static_cast<size_t>(n)));
      lastByteMs_ = coarseMs();
      lastReadFoundBytes_ = true;
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  }
  // End of input, or poll reporting no readable data, marks the terminal as gone. After that,
  // reads stop for good.
  ended_ = true;  // the terminal hung up
}

void TerminalKeyboard::expireIfDue(int64_t nowMs) {
  // Example: bytes arrived at 1000 ms, so the sequence expires at any call from 1025 ms on.
  if (keySequencePending(decoder_) && nowMs - lastByteMs_ >= ESCAPE_WAIT_MS) {
    expireKeySequence(decoder_);
  }
}

}  // namespace kelvo
