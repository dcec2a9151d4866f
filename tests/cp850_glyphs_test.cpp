/*
 * Checks the code page 850 tables. cp850Glyph gives the UTF-8 text shown for a byte,
 * cp850CodePoint gives that text's code point, and cp850ByteFor maps a typed code point back to a
 * high-half byte, or -1. The fixture switches LC_CTYPE to C.UTF-8 so that mbrtowc and wcwidth read
 * glyphs as UTF-8, and puts back the C locale after each test.
 */
#include "platform/terminal/cp850_glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace kelvo {
namespace {

// Gives the one wide character that uses up all of s. Gives 0xFFFFFFFF when mbrtowc fails, wants
// more bytes, or stops early, which also covers an empty glyph.
char32_t decodeSingleUtf8(std::string_view s) {
  mbstate_t state{};
  wchar_t wc = 0;
  size_t used = mbrtowc(&wc, s.data(), s.size(), &state);
  if (used != s.size()) return 0xFFFFFFFF;
  return static_cast<char32_t>(wc);
}

class Cp850Glyphs : public ::testing::Test {
 protected:
  // An ASSERT in SetUp stops the test when the host lacks the locale.
  void SetUp() override { ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

TEST_F(Cp850Glyphs, EveryGlyphIsOnePrintableSingleWidthCharacter) {
  for (int b = 0; b < 256; ++b) {
    std::string_view glyph = cp850Glyph(static_cast<uint8_t>(b));
    char32_t c = decodeSingleUtf8(glyph);
    EXPECT_EQ(c, cp850CodePoint(static_cast<uint8_t>(b))) << "byte " << b;
    // Width 1 means each byte fills exactly one screen column, so a row of bytes keeps its width.
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(c)), 1) << "byte " << b;
    for (unsigned char u : glyph) {
      // No byte below 20h and no 7Fh, so showing a glyph never sends a control code to the
      // terminal.
      EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "control byte in glyph of " << b;
    }
  }
}

TEST_F(Cp850Glyphs, PcSymbolsForControlCodesAndAsciiAsItself) {
  // Byte 0 shows as a blank rather than a symbol.
  EXPECT_EQ(cp850Glyph(0), " ");
  EXPECT_EQ(cp850Glyph(1), "\u263A");
  EXPECT_EQ(cp850Glyph(7), "\u2022");
  EXPECT_EQ(cp850Glyph(27), "\u2190");
  EXPECT_EQ(cp850Glyph(31), "\u25BC");
  EXPECT_EQ(cp850Glyph(127), "\u2302");
  for (int b = 32; b < 127; ++b) {
    EXPECT_EQ(cp850Glyph(static_cast<uint8_t>(b)), std::string(1, static_cast<char>(b)));
  }
}

TEST_F(Cp850Glyphs, HighHalfIsCodePage850ExceptTheSoftHyphen) {
  // The host's iconv serves as the reference for the high half; the test is skipped where it has
  // no CP850 converter.
  iconv_t cd = iconv_open("UTF-8", "CP850");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP850 converter on this host";
  for (int b = 128; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* inp = &in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1));
    std::string expected(out, static_cast<size_t>(outp - out));
    // F0h is the one byte whose expected glyph replaces the converter's output.
    if (b == 0xF0) expected = "\u2010";
    EXPECT_EQ(cp850Glyph(static_cast<uint8_t>(b)), expected) << "byte " << b;
  }
  iconv_close(cd);
}

TEST_F(Cp850Glyphs, TypedCharactersMapBackToTheirBytes) {
  for (int b = 128; b < 256; ++b) {
    // The round trip holds for every high byte, F0h included, through the code point of its shown
    // glyph.
    EXPECT_EQ(cp850ByteFor(cp850CodePoint(static_cast<uint8_t>(b))), b);
  }
  // U+00AD reaches F0h too, besides the code point of F0h's shown glyph.
  EXPECT_EQ(cp850ByteFor(0x00AD), 0xF0);
  EXPECT_EQ(cp850ByteFor(0x00FF), 0x98);  // y with diaeresis
  EXPECT_EQ(cp850ByteFor(0x20AC), -1);    // the euro sign is not in code page 850
  // ASCII is not mapped back: only the high half has bytes to give.
  EXPECT_EQ(cp850ByteFor(U'A'), -1);
}

}  // namespace
}  // namespace kelvo
