#include "output/console_device.h"

#include "output/text_console.h"

namespace kelvo {

void writeConsoleDevice(ConsoleState& console, std::string_view bytes, bool& afterCr) {
  while (!bytes.empty()) {
    if (afterCr && bytes.front() == '\n') bytes.remove_prefix(1);
    size_t end = bytes.find('\r');
    size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
    writeText(console, bytes.substr(0, take));
    afterCr = end != std::string_view::npos;
    bytes.remove_prefix(take);
  }
}

}  // namespace kelvo
