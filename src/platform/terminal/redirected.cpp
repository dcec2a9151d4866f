#include "platform/terminal/redirected.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/cell_screen.h"
#include "platform/process/host_process.h"

namespace kelvo {

namespace {

uint8_t shownByte(const Cell& cell) { return cell.written ? cell.ch : ' '; }

// The length of a row without its trailing blanks.
int rowLength(const CellScreen& screen, int row) {
  int length = screen.screenWidth;
  while (length > 0 && shownByte(cellAt(screen, row, length)) == ' ') --length;
  return length;
}

}  // namespace

std::string finalScreenText(const CellScreen& screen) {
  // A failure may end the run before the screen was started: then nothing was written.
  if (screen.cells.size() <
      static_cast<size_t>(screen.screenRows) * static_cast<size_t>(screen.screenWidth))
    return {};
  int rows = screen.screenRows;
  while (rows > 0 && rowLength(screen, rows) == 0) --rows;
  std::string text;
  for (int row = 1; row <= rows; ++row) {
    int length = rowLength(screen, row);
    for (int column = 1; column <= length; ++column) {
      text += static_cast<char>(shownByte(cellAt(screen, row, column)));
    }
    text += '\n';
  }
  return text;
}

void RedirectedDisplay::finish(CellScreen& screen) {
  if (finished_) return;
  finished_ = true;
  writeStandardOutput(finalScreenText(screen));
}

std::string ByteKeyboard::pollKey() {
  while (keysMayCome()) {
    char byte;
    ssize_t n = read(fd_, &byte, 1);
    if (n == 1) return std::string(1, byte);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Standard input left non-blocking by whoever opened it: wait for the byte all the same.
      pollfd waiting{fd_, POLLIN, 0};
      if (poll(&waiting, 1, -1) >= 0 || errno == EINTR) continue;
    }
    noMoreKeys();
  }
  return {};
}

}  // namespace kelvo
