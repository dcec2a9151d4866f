/*
 * Tests the serial port settings in two steps: readSerialSettings turns text of the form
 * speed,parity,data bits,stop bits into a SerialSettings, and serialLineSettings applies those
 * settings to a starting termios. Both steps refuse values they cannot apply, and the tests expect
 * failureOf to report 64 for each refusal. The frame test starts from a termios with unwanted
 * flags set, so a passing test proves that the function clears or replaces those flags rather than
 * adding to them.
 */
#include "platform/devices/serial_line.h"

#include <gtest/gtest.h>

#include "failure_of.h"

namespace kelvo {
namespace {

struct SettingsCase {
  const char* text;
  SerialSettings expected;
};

TEST(ReadSerialSettings, TakesEachPartAndKeepsDefaultsForMissingOnes) {
  // Any empty or missing part keeps its default of 9600, N, 8, 1. Spaces around a part are dropped
  // and the parity letter is upper-cased, so " 2400 , e , 7 , 2 " gives 2400, E, 7, 2. An empty
  // trailing fourth part, as in "300,s,5,", keeps one stop bit.
  const SettingsCase cases[] = {
      {"", {9600, 'N', 8, 1}},           {"   ", {9600, 'N', 8, 1}},
      {"9600,N,8,1", {9600, 'N', 8, 1}}, {" 2400 , e , 7 , 2 ", {2400, 'E', 7, 2}},
      {"19200", {19200, 'N', 8, 1}},     {",o", {9600, 'O', 8, 1}},
      {",,7", {9600, 'N', 7, 1}},        {"115200,M,8,1", {115200, 'M', 8, 1}},
      {"300,s,5,", {300, 'S', 5, 1}},    {"50,,6,2", {50, 'N', 6, 2}},
  };
  for (const SettingsCase& c : cases) {
    const SerialSettings got = readSerialSettings(c.text);
    EXPECT_EQ(got.speed, c.expected.speed) << c.text;
    EXPECT_EQ(got.parity, c.expected.parity) << c.text;
    EXPECT_EQ(got.dataBits, c.expected.dataBits) << c.text;
    EXPECT_EQ(got.stopBits, c.expected.stopBits) << c.text;
  }
}

TEST(ReadSerialSettings, RefusesWhatCannotBeApplied) {
  // A speed outside the accepted set, a space inside a number, an unknown or doubled parity
  // letter, 4 or 9 data bits, 3 or 1.5 stop bits, and any fifth part are all refused, even an
  // empty fifth part.
  for (const char* text :
       {"9601", "abc", "-9600", "99999999", "9 600", "9600,X", "9600,NN", "9600,N,9", "9600,N,4",
        "9600,N,8,3", "9600,N,8,1.5", "9600,N,8,1,RS", "9600,N,8,1,"}) {
    EXPECT_EQ(failureOf([&] { readSerialSettings(text); }), 64) << text;
  }
}

struct FrameCase {
  SerialSettings settings;
  tcflag_t frame;  // the size, parity and stop bits expected
};

TEST(SerialLineSettings, PutsTheFrameIntoTheControlFlags) {
  const FrameCase cases[] = {
      {{9600, 'N', 8, 1}, CS8},
      {{2400, 'E', 7, 2}, CS7 | PARENB | CSTOPB},
      {{300, 'O', 7, 1}, CS7 | PARENB | PARODD},
      {{1200, 'M', 6, 1}, CS6 | PARENB | PARODD | CMSPAR},
      {{110, 'S', 5, 2}, CS5 | PARENB | CMSPAR | CSTOPB},
  };
  termios start{};
  start.c_oflag = OPOST | ONLCR;
  // Hardware flow control and every frame bit start out set, so each case must clear whatever its
  // frame does not use.
  start.c_cflag = CRTSCTS | CS8 | PARENB | PARODD | CMSPAR | CSTOPB;
  start.c_iflag = IXON | ICRNL;
  // The mask covers only the fields the cases compare, so unrelated control flags cannot affect
  // the result.
  constexpr tcflag_t FRAME = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
  for (const FrameCase& c : cases) {
    const termios line = serialLineSettings(start, c.settings);
    EXPECT_EQ(line.c_cflag & FRAME, c.frame) << c.settings.speed;
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);  // bytes pass unchanged
    EXPECT_EQ(line.c_iflag & IXON, 0u);
  }
  const termios fast = serialLineSettings(start, {115200, 'N', 8, 1});
  EXPECT_EQ(cfgetospeed(&fast), speed_t{B115200});
  EXPECT_EQ(cfgetispeed(&fast), speed_t{B115200});
}

TEST(SerialLineSettings, RefusesSettingsNoTextGives) {
  // serialLineSettings checks its input itself and refuses a speed or data-bit count that
  // readSerialSettings would never produce.
  EXPECT_EQ(failureOf([] { serialLineSettings({}, {9601, 'N', 8, 1}); }), 64);
  EXPECT_EQ(failureOf([] { serialLineSettings({}, {9600, 'N', 9, 1}); }), 64);
}

}  // namespace
}  // namespace kelvo
