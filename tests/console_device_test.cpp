#include "output/console_device.h"

#include <gtest/gtest.h>

#include "output/text_console.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::rowText;

TEST(ConsoleDevice, ACrLfPairIsOneLineEndAlsoAcrossWrites) {
  struct Case {
    std::vector<std::string_view> writes;
  };
  const Case cases[] = {{{"ab\r\ncd\r\n"}}, {{"ab\r", "\ncd\r", "\n"}}, {{"ab", "\r\n", "cd", "\r\n"}}};
  for (const Case& c : cases) {
    ConsoleState console = screen_text::freshConsole();
    bool afterCr = false;
    for (std::string_view bytes : c.writes) writeConsoleDevice(console, bytes, afterCr);
    EXPECT_EQ(rowText(console, 1), "ab");
    EXPECT_EQ(rowText(console, 2), "cd");
    EXPECT_EQ(console.cursorRow, 3);
  }
}

TEST(ConsoleDevice, AnLfOnItsOwnStillEndsTheLine) {
  ConsoleState console = screen_text::freshConsole();
  bool afterCr = false;
  writeConsoleDevice(console, "a\n\nb\r\r", afterCr);
  EXPECT_EQ(rowText(console, 1), "a");
  EXPECT_EQ(rowText(console, 2), "");
  EXPECT_EQ(rowText(console, 3), "b");
  EXPECT_EQ(console.cursorRow, 5);
}

}  // namespace
}  // namespace kelvo
