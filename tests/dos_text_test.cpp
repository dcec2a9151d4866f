#include "base/dos_text.h"

#include <gtest/gtest.h>

#include <string>

#include "run/command_line.h"

namespace kelvo {
namespace {

// Every byte: a to z become A to Z, every other byte (the bytes around them, the letters of
// code page 850 above 127) stays itself.
TEST(DosText, UpperCasesExactlyAThroughZ) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char expected = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c;
    EXPECT_EQ(upperCased(c), expected) << "byte " << b;
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string upper = upperCased(all);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(upper[static_cast<size_t>(b)], upperCased(all[static_cast<size_t>(b)]));
  EXPECT_TRUE(equalsUpperCased("lpT1", "LPT1"));
  EXPECT_FALSE(equalsUpperCased("lpt", "LPT1"));
  EXPECT_FALSE(equalsUpperCased("`{@[", "@[`{"));
}

TEST(DosText, CommandLineUpperCasesEveryLetter) {
  const CommandLine line = splitCommandLine("abcdefghijklmnopqrstuvwxyz.`{ , @[z");
  EXPECT_EQ(line.settings.inputPath, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.`{");
  EXPECT_EQ(line.settings.reportTarget, "@[Z");
}

TEST(DosText, TrimsBlanksOnly) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");
}

}  // namespace
}  // namespace kelvo
