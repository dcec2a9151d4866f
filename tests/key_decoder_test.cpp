/*
 * Tests the key decoder, which turns terminal input bytes into keys: plain keys as one byte,
 * extended keys as a 00h byte and a scan code, some multibyte UTF-8 characters as one byte, and
 * unknown or broken sequences as nothing. Bytes go in through decodeKeyBytes and keys come out one
 * at a time from takeKey. expireKeySequence ends the wait on an unfinished sequence, and
 * keySequencePending reports whether one is waiting. One table is run both in a single read and
 * byte by byte, and both runs must give the same keys.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo {
namespace {

// Brace initialisation keeps the leading 00h byte in the string, which a C string literal would
// end at.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// takeKey answers an empty string when no key is ready, so the loop stops there and an empty key
// never enters the list.
std::vector<std::string> drain(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  for (std::string k = takeKey(decoder); !k.empty(); k = takeKey(decoder)) keys.push_back(k);
  return keys;
}

// Decodes the bytes in one read, then lets the lone-ESC wait run out.
std::vector<std::string> decodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  decodeKeyBytes(decoder, bytes);
  // Without this, a trailing lone ESC or an unfinished sequence would stay pending; "\x1b" alone
  // becomes the ESC key only here.
  expireKeySequence(decoder);
  return drain(decoder);
}

// An empty keys list means the bytes must yield no key at all.
struct Case {
  std::string bytes;
  std::vector<std::string> keys;
};

const std::vector<Case>& cases() {
  // Several spellings map to one key: "\x1bOP", "\x1b[11~" and "\x1b[[A" all give ext(59).
  // Literals such as "\x1b" "a" are split because "\x1ba" would be read as a single hex escape. In
  // the too-long cases the whole sequence is dropped, but a key that ends or follows it, such as
  // "z" or "\x03", still comes out.
  static const std::vector<Case> table = {
      // ordinary keys
      {"a", {"a"}},
      {"\r", {"\r"}},
      {"\x03", {"\x03"}},
      {"\x7f", {"\b"}},
      {"\t", {"\t"}},
      {std::string(1, '\0'), {ext(3)}},
      {"\x1b", {"\x1b"}},
      {"\xc3\xa9", {"\x82"}},
      {"\xc3\xbf", {"\x98"}},
      {"\xe2\x94\x82", {"\xb3"}},
      {"\xe2\x82\xac", {}},
      // function keys: xterm, VT220, Linux console, rxvt
      {"\x1bOP", {ext(59)}},
      {"\x1bOS", {ext(62)}},
      {"\x1b[15~", {ext(63)}},
      {"\x1b[17~", {ext(64)}},
      {"\x1b[21~", {ext(68)}},
      {"\x1b[23~", {ext(133)}},
      {"\x1b[24~", {ext(134)}},
      {"\x1b[11~", {ext(59)}},
      {"\x1b[[A", {ext(59)}},
      {"\x1b[[E", {ext(63)}},
      // Shift+F1 to F10
      {"\x1b[1;2P", {ext(84)}},
      {"\x1bO2P", {ext(84)}},
      {"\x1b[1;2R", {ext(86)}},
      {"\x1b[17;2~", {ext(89)}},
      {"\x1b[29~", {ext(89)}},
      {"\x1b[34~", {ext(93)}},
      {"\x1b[21;2~", {ext(93)}},
      {"\x1b[17$", {ext(89)}},
      // other modifiers on function keys
      {"\x1b[1;5P", {ext(94)}},
      {"\x1b[1;3P", {ext(104)}},
      {"\x1b[24;2~", {ext(136)}},
      {"\x1b[11^", {ext(94)}},
      // cursor block
      {"\x1b[A", {ext(72)}},
      {"\x1b[B", {ext(80)}},
      {"\x1b[D", {ext(75)}},
      {"\x1b[C", {ext(77)}},
      {"\x1bOA", {ext(72)}},
      {"\x1b[H", {ext(71)}},
      {"\x1b[F", {ext(79)}},
      {"\x1bOH", {ext(71)}},
      {"\x1b[1~", {ext(71)}},
      {"\x1b[4~", {ext(79)}},
      {"\x1b[7~", {ext(71)}},
      {"\x1b[8~", {ext(79)}},
      {"\x1b[5~", {ext(73)}},
      {"\x1b[6~", {ext(81)}},
      {"\x1b[2~", {ext(82)}},
      {"\x1b[3~", {ext(83)}},
      // Ctrl and Alt on the cursor block
      {"\x1b[1;5D", {ext(115)}},
      {"\x1b[1;5C", {ext(116)}},
      {"\x1b[1;5F", {ext(117)}},
      {"\x1b[6;5~", {ext(118)}},
      {"\x1b[1;5H", {ext(119)}},
      {"\x1b[5;5~", {ext(132)}},
      {"\x1bOd", {ext(115)}},
      {"\x1b[1;3A", {ext(152)}},
      {"\x1b[1;3B", {ext(160)}},
      {"\x1b[1;3D", {ext(155)}},
      {"\x1b[1;3C", {ext(157)}},
      {"\x1b\x1b[A", {ext(152)}},
      {"\x1b\x1bOB", {ext(160)}},
      {"\x1b[1;9A", {ext(152)}},
      {"\x1b[1;2A", {ext(72)}},
      {"\x1b[Z", {ext(15)}},
      // Alt+letters and Alt+digits
      {"\x1bq", {ext(16)}},
      {"\x1bp", {ext(25)}},
      {"\x1b"
       "a",
       {ext(30)}},
      {"\x1bl", {ext(38)}},
      {"\x1bz", {ext(44)}},
      {"\x1bm", {ext(50)}},
      {"\x1bY", {ext(21)}},
      {"\x1b"
       "1",
       {ext(120)}},
      {"\x1b"
       "2",
       {ext(121)}},
      {"\x1b"
       "0",
       {ext(129)}},
      {"\x1bO", {ext(24)}},
      {"\x1b-", {ext(130)}},
      {"\x1b=", {ext(131)}},
      // keypad in application mode
      {"\x1bOM", {"\r"}},
      {"\x1bOp", {"0"}},
      {"\x1bOk", {"+"}},
      // never leaked: unknown, stray or broken sequences
      {"\x1b[24;1R", {}},
      {"\x1b[?1;2c", {}},
      {"\x1b[200~", {}},
      {"\x1b[I", {}},
      {"\x1b[99~", {}},
      {"\x1b[1;5", {}},
      {"\x1b[", {}},
      {"\x1b[<0;1;1M", {}},
      {"\x1b!", {}},
      {"\x1b[1:2A", {}},
      // too long for a key, however it ends and however it was read
      {"\x1b[1;" + std::string(54, '1') + "5S\x1b", {"\x1b"}},
      {"\x1b[" + std::string(40, '0') + "3~z", {"z"}},
      {"\x1b[" + std::string(40, '1') + "\x03", {"\x03"}},
      {"\x1b\x1b[" + std::string(40, '1') + ";5A", {}},
      // sequences interrupted by a key
      {"\x1b[1;\x03", {"\x03"}},
      {"\x1b\x03", {"\x1b", "\x03"}},
      {"\x1b\x1b", {"\x1b", "\x1b"}},
      {"\x1b[1;5Cx\x1b[D", {ext(116), "x", ext(75)}},
      {"\x1b\x1b"
       "a",
       {"\x1b", ext(30)}},
      {"\xc3"
       "a",
       {"a"}},
  };
  return table;
}

TEST(KeyDecoder, DecodesTheTableInOneRead) {
  for (const Case& c : cases())
    EXPECT_EQ(decodeAll(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

// Draining after every byte checks that no key leaks from a partial sequence and that each key
// appears once its last byte is in.
TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const Case& c : cases()) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    for (char b : c.bytes) {
      decodeKeyBytes(decoder, std::string_view(&b, 1));
      for (std::string& k : drain(decoder)) keys.push_back(k);
    }
    expireKeySequence(decoder);
    for (std::string& k : drain(decoder)) keys.push_back(k);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes);
  }
}

// The final byte completes the sequence, so nothing stays pending and the key is ready without any
// expiry.
TEST(KeyDecoder, AWholeSequenceWaitsForNoTimeout) {
  KeyDecoder decoder;
  decodeKeyBytes(decoder, "\x1b[A");
  EXPECT_FALSE(keySequencePending(decoder));
  EXPECT_EQ(takeKey(decoder), ext(72));
}

// A sequence carries over between reads: the ESC, then "[", then "1;2P" together give ext(84). A
// later lone ESC waits again until it is expired.
TEST(KeyDecoder, ALoneEscapeIsEscapeOnlyAfterTheWait) {
  KeyDecoder decoder;
  decodeKeyBytes(decoder, "x\x1b");
  EXPECT_EQ(takeKey(decoder), "x");
  EXPECT_EQ(takeKey(decoder), "");
  EXPECT_TRUE(keySequencePending(decoder));
  decodeKeyBytes(decoder, "[");
  EXPECT_EQ(takeKey(decoder), "");
  decodeKeyBytes(decoder, "1;2P");
  EXPECT_EQ(takeKey(decoder), ext(84));
  decodeKeyBytes(decoder, "\x1b");
  expireKeySequence(decoder);
  EXPECT_FALSE(keySequencePending(decoder));
  EXPECT_EQ(takeKey(decoder), "\x1b");
}

TEST(KeyDecoder, KeysComeOutInTheOrderTyped) {
  KeyDecoder decoder;
  decodeKeyBytes(decoder, "a\x1bOPy");
  EXPECT_EQ(takeKey(decoder), "a");
  EXPECT_EQ(takeKey(decoder), ext(59));
  EXPECT_EQ(takeKey(decoder), "y");
  EXPECT_EQ(takeKey(decoder), "");
}

// After 40 parameter bytes the decoder holds fewer than 40, so it has cut the sequence rather than
// kept buffering it. Whatever comes out before, the "z" after it must be the last key.
TEST(KeyDecoder, AnOverlongSequenceIsDroppedWithoutWaitingForever) {
  KeyDecoder decoder;
  decodeKeyBytes(decoder, "\x1b[" + std::string(40, '1'));
  EXPECT_LT(decoder.pending.size(), 40u);
  decodeKeyBytes(decoder, "~z");
  expireKeySequence(decoder);
  std::vector<std::string> keys = drain(decoder);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), "z");
}

// begin 3 is the second ESC, since the first ESC stands alone, and end 10 is one past the 'R'. A
// report needs both a row and a column and its final R. "\x1b[1;2R" counts as a report here even
// though the decoder reads the same bytes as ext(86).
TEST(CursorReport, FoundAmongTypedKeys) {
  auto report = findCursorReport("ab\x1b\x1b[24;1Rc");
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->row, 24);
  EXPECT_EQ(report->column, 1);
  EXPECT_EQ(report->begin, 3u);
  EXPECT_EQ(report->end, 10u);
  EXPECT_FALSE(findCursorReport("\x1b[24R").has_value());
  EXPECT_FALSE(findCursorReport("\x1b[24;1").has_value());
  EXPECT_TRUE(findCursorReport("\x1b[1;2R").has_value());
}

}  // namespace
}  // namespace kelvo
