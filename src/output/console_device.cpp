#include "output/console_device.h"

#include "output/text_console.h"

namespace kelvo {
namespace {

// LF: the next row, scrolling at the bottom of the scrolling area, with the column kept.
void rowDown(ConsoleState& console) {
  const int column = console.cursorColumn;
  lineEnd(console);
  console.cursorColumn = column;
}

}  // namespace

void writeConsoleDevice(ConsoleState& console, std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t control = bytes.find_first_of("\r\n");
    writeGlyphs(console, bytes.substr(0, control));
    if (control == std::string_view::npos) return;
    if (bytes[control] == '\r')
      console.cursorColumn = 1;
    else
      rowDown(console);
    bytes.remove_prefix(control + 1);
  }
}

}  // namespace kelvo
