/*
 * Tests the prompt sequence: `takeField`, which takes the one field of an entry, and `runPrompts`,
 * which asks for the input file, the delimiter and the log target on a scripted console. Each
 * fixture test calls `type()` first, which builds the keyboard, queues the script and starts the
 * console. `run()` then fills `settings` from the answers. The tests check the screen rows, the
 * cursor, the attributes, bells, leftover keys and the failures thrown.
 */
#include "run/prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "memory_platform.h"
#include "output/banner.h"
#include "screen_text.h"

namespace kelvo {
namespace {

using screen_text::rowText;

// An entry and the field it should give; nullopt means the entry is refused.
struct FieldCase {
  std::string entry;
  std::optional<std::string> field;
};

// Blanks are trimmed around an entry, but a trailing tab stays. A leading quote takes text up to
// the next quote, or to the end if none follows. A comma outside quotes, or text after a closing
// quote, refuses the entry.
TEST(TakeField, TakesTheOneFieldOfAnEntry) {
  const FieldCase cases[] = {
      {"my.txt", "my.txt"},
      {"  my.txt  ", "my.txt"},
      {"\t\nmy.txt", "my.txt"},
      {"My.Txt", "My.Txt"},
      {"my file", "my file"},
      {"\"my file\"", "my file"},
      {"  \" my file \"   ", " my file "},
      {"\"a,b\"", "a,b"},
      {"my\"file", "my\"file"},
      {"\"my file  ", "my file  "},
      {"\"\"", ""},
      {"", ""},
      {"    ", ""},
      {"a,b", std::nullopt},
      {"abc,", std::nullopt},
      {"abc ,", std::nullopt},
      {",", std::nullopt},
      {"\"abc\"x", std::nullopt},
      {"\"abc\" x", std::nullopt},
      {"\"abc\",", std::nullopt},
      {"abc\t", "abc\t"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(takeField(c.entry), c.field);
  }
}

// An extended key arrives as 00h followed by a code; each of these goes into a script as one item.
const std::string CTRL_BREAK{'\0', '\0'};
const std::string HOME{'\0', 71};
const std::string UP{'\0', 72};
// `rowText` trims trailing blanks, so a prompt answered with blanks shows without its own two
// closing blanks.
const std::string FILE_PROMPT = "File to test:  ";
const std::string DELIMITER_PROMPT = "Delimitter?  ";
const std::string LOG_PROMPT = "Log to (ENTER alone for bypass):  ";

struct PromptsFixture : testing::Test {
  // Replaces the keyboard on every call and restarts the console, so a test can run several
  // scripts in a row.
  void type(const std::vector<std::string>& script) {
    keyboard = std::make_unique<MemoryKeyboard>(display);
    keyboard->type(script);
    startConsole(console, 25, 12, 40);
  }
  // Needs `type()` to have run first, since it dereferences `keyboard`. It returns false when an
  // empty answer ends the prompts early.
  bool run() {
    ctx = std::make_unique<PromptContext>(PromptContext{console, display, *keyboard});
    return runPrompts(*ctx, settings);
  }
  // Rows 1 to n of the screen, trailing blanks trimmed.
  std::vector<std::string> rows(int n) {
    std::vector<std::string> text;
    for (int row = 1; row <= n; ++row) text.push_back(rowText(console, row));
    return text;
  }
  void expectCursor(int row, int column) {
    EXPECT_EQ(console.cursorRow, row);
    EXPECT_EQ(console.cursorColumn, column);
  }
  ConsoleState console;
  MemoryDisplay display;
  std::unique_ptr<MemoryKeyboard> keyboard;
  std::unique_ptr<PromptContext> ctx;
  RunSettings settings;
};

TEST_F(PromptsFixture, AsksTheThreeQuestionsOnRowsThreeFiveAndSeven) {
  type({"My.Txt\r", ",\r", "out.txt\r"});
  ASSERT_TRUE(run());
  EXPECT_EQ(settings.inputPath, "My.Txt");
  EXPECT_EQ(settings.delimiter, ",");
  EXPECT_EQ(settings.reportTarget, "out.txt");
  const std::vector<std::string> expected = {
      std::string(bannerLine), "", FILE_PROMPT + "My.Txt", "",
      DELIMITER_PROMPT + ",",  "", LOG_PROMPT + "out.txt", ""};
  EXPECT_EQ(rows(8), expected);
  expectCursor(8, 1);
  // Every cell of all 25 rows, columns 1 to 80, keeps attribute 07h.
  for (int row = 1; row <= 25; ++row)
    EXPECT_TRUE(screen_text::attributesAre(console, row, 1, 80, 0x07));
  EXPECT_TRUE(keyboard->shownWhileWaiting);
  EXPECT_TRUE(keyboard->flushedBeforeWaiting);
  EXPECT_FALSE(display.cursorShown);
}

// Each refused entry leaves a blank row, "Redo from start", then the prompt again on the next row.
// Here "a,b" is refused for its comma and "x"y for text after its closing quote; the quoted "my
// file" is accepted.
TEST_F(PromptsFixture, RefusedEntriesAreAskedAgainAfterRedoFromStart) {
  type({"a,b\r", "\"x\"y\r", "\"my file\"  \r", " \r", "\r"});
  ASSERT_TRUE(run());
  EXPECT_EQ(settings.inputPath, "my file");
  EXPECT_EQ(settings.delimiter, " ");
  EXPECT_EQ(settings.reportTarget, "");
  const std::vector<std::string> expected = {std::string(bannerLine),
                                             "",
                                             FILE_PROMPT + "a,b",
                                             "",
                                             "Redo from start",
                                             FILE_PROMPT + "\"x\"y",
                                             "",
                                             "Redo from start",
                                             FILE_PROMPT + "\"my file\"",
                                             "",
                                             "Delimitter?",
                                             "",
                                             "Log to (ENTER alone for bypass):",
                                             ""};
  EXPECT_EQ(rows(14), expected);
  expectCursor(14, 1);
}

// The delimiter does not go through `takeField`: "a, b" would be refused as a field but is kept as
// typed.
TEST_F(PromptsFixture, TheDelimiterIsTheEntryAsTyped) {
  type({"f\r", "a, b\r", "\r"});
  ASSERT_TRUE(run());
  EXPECT_EQ(settings.delimiter, "a, b");
}

// The script's second answer "more\r" stays unread: m, o, r, e and CR make the 5 keys left.
TEST_F(PromptsFixture, AnEmptyFileNameEndsWithNothingMorePrinted) {
  for (const char* answer : {"\r", "   \r", "\"\"\r"}) {
    SCOPED_TRACE(answer);
    type({answer, "more\r"});
    EXPECT_FALSE(run());
    EXPECT_EQ(rowText(console, 4), "");
    expectCursor(4, 1);
    EXPECT_EQ(keyboard->keys.size(), 5u);
  }
}

TEST_F(PromptsFixture, AnEmptyDelimiterEndsWithNothingMorePrinted) {
  type({"f\r", "\r"});
  EXPECT_FALSE(run());
  // Row 5 is the prompt trimmed to its first 11 characters, with nothing typed after it.
  EXPECT_EQ(rowText(console, 5), DELIMITER_PROMPT.substr(0, 11));
  EXPECT_EQ(rowText(console, 6), "");
  expectCursor(6, 1);
}

TEST_F(PromptsFixture, LineFeedsOfRedirectedInputDoNothing) {
  // Every LF is ignored, so "\n\r\n" answers the log prompt with an empty target.
  type({"data.txt\r\n", ";\r\n", "\n\r\n"});
  ASSERT_TRUE(run());
  EXPECT_EQ(settings.inputPath, "data.txt");
  EXPECT_EQ(settings.delimiter, ";");
  EXPECT_EQ(settings.reportTarget, "");
}

// Covers an empty script, an entry with no Enter, and a third entry cut short.
TEST_F(PromptsFixture, InputEndingInsideAnEntryFailsWith62) {
  for (const std::vector<std::string>& script :
       {std::vector<std::string>{}, {"abc"}, {"f\r", ",\r", "out"}}) {
    type(script);
    try {
      run();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, 62);
    }
    EXPECT_FALSE(display.cursorShown);
  }
}

// `LOG_PROMPT` is 34 characters, so 46 of the 60 bytes fill row 7 to column 80. The other 14 go on
// row 8, and Enter leaves the cursor at row 9.
TEST_F(PromptsFixture, AnEntryOverARowBoundaryEndsBelowTheCursorRow) {
  const std::string longName(60, 'n');
  type({"f\r", ",\r", longName + "\r"});
  ASSERT_TRUE(run());
  EXPECT_EQ(settings.reportTarget, longName);
  EXPECT_EQ(rowText(console, 7), LOG_PROMPT + longName.substr(0, 46));
  EXPECT_EQ(rowText(console, 8), longName.substr(46));
  expectCursor(9, 1);

  // Enter with the cursor back on the first row of the entry: the line end goes to the row
  // below that one.
  type({"f\r", ",\r", longName, HOME, "\r"});
  ASSERT_TRUE(run());
  EXPECT_EQ(rowText(console, 8), longName.substr(46));
  // The wrapped tail still shows on row 8, and the cursor ends on that row instead of row 9.
  expectCursor(8, 1);
}

TEST_F(PromptsFixture, RefusedKeysBeepAndChangeNothing) {
  type({"ab", UP, "\r", ",\r", "\r"});
  ASSERT_TRUE(run());
  EXPECT_EQ(settings.inputPath, "ab");
  EXPECT_EQ(console.pendingBells, 1);
}

// Typing 14h in one entry shows the label line on row 25. It stays through the next prompt, and
// typing 14h again clears it.
TEST_F(PromptsFixture, TheKeyLabelLineStaysFromOnePromptToTheNext) {
  type({"f\x14\r", "\r"});
  EXPECT_FALSE(run());
  EXPECT_EQ(rowText(console, 25).substr(0, 10), "1       2 ");
  type({"f\x14\r", ",\x14\r", "\r"});
  ASSERT_TRUE(run());
  EXPECT_EQ(settings.inputPath, "f");
  EXPECT_EQ(rowText(console, 25), "");
}

// The key is either 03h or the two-zero-byte break. `*Break*` follows "ab" even though HOME moved
// the cursor, so the cursor ends at column 13 + 2 + 7 + 1 = 23. The queued "xyz\r" is discarded.
TEST_F(PromptsFixture, BreakWritesBreakAfterTheEntryAndDropsWaitingKeys) {
  for (const std::string& breakKey : {std::string("\x03"), CTRL_BREAK}) {
    type({"f\r", "ab", HOME, breakKey, "xyz\r"});
    EXPECT_THROW(run(), BreakRequested);
    EXPECT_EQ(rowText(console, 5), DELIMITER_PROMPT + "ab*Break*");
    expectCursor(5, 23);
    EXPECT_TRUE(keyboard->keys.empty());
    EXPECT_FALSE(display.cursorShown);
  }
}

}  // namespace
}  // namespace kelvo
