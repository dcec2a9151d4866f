/*
 * Checks how a command tail is built and split. splitCommandLine sorts a tail into Prompts, Usage
 * or Settings and upper-cases the input path, delimiter and report target. commandTail joins the
 * arguments with blanks and raises a Failure once the result passes MAX_COMMAND_TAIL.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace kelvo {
namespace {

// One tail and what it must split into; the three strings stay empty for the kinds that carry no
// settings.
struct SplitCase {
  const char* tail;
  CommandLineKind kind;
  const char* inputPath;
  const char* delimiter;
  const char* reportTarget;
};

TEST(CommandLine, SplitsTheTailAsTheDosProgramDid) {
  // Only one blank is taken after the path and after the delimiter. So "data.txt  , prn" gets an
  // empty delimiter and the target ", PRN", and " OUT.TXT" keeps its leading blank. The delimiter
  // is a whole word ("AB"), and blanks inside the target stay. A tab can be the delimiter, CR ends
  // the tail, and a path alone or any '?' gives Usage.
  const SplitCase cases[] = {
      {"", CommandLineKind::Prompts, "", "", ""},
      {"   ", CommandLineKind::Prompts, "", "", ""},
      {"?", CommandLineKind::Usage, "", "", ""},
      {"data.txt , out?", CommandLineKind::Usage, "", "", ""},
      {"data.txt", CommandLineKind::Usage, "", "", ""},
      {"  data.txt  ", CommandLineKind::Usage, "", "", ""},
      {"data.txt ,", CommandLineKind::Settings, "DATA.TXT", ",", ""},
      {"data.txt , prn", CommandLineKind::Settings, "DATA.TXT", ",", "PRN"},
      {"data.txt  , prn", CommandLineKind::Settings, "DATA.TXT", "", ", PRN"},
      {"data.txt ,  out.txt", CommandLineKind::Settings, "DATA.TXT", ",", " OUT.TXT"},
      {"data.txt ab x y", CommandLineKind::Settings, "DATA.TXT", "AB", "X Y"},
      {"data.txt x", CommandLineKind::Settings, "DATA.TXT", "X", ""},
      {"data.txt \t", CommandLineKind::Settings, "DATA.TXT", "\t", ""},
      {"a.txt ,\rignored", CommandLineKind::Settings, "A.TXT", ",", ""},
      {"caf\xe9.txt ,", CommandLineKind::Settings, "CAF\xe9.TXT", ",", ""},
  };
  for (const SplitCase& c : cases) {
    // Names the tail in each failed check.
    SCOPED_TRACE(c.tail);
    CommandLine line = splitCommandLine(c.tail);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.settings.inputPath, c.inputPath);
    EXPECT_EQ(line.settings.delimiter, c.delimiter);
    EXPECT_EQ(line.settings.reportTarget, c.reportTarget);
  }
}

TEST(CommandLine, StopsAtNulInTheTail) {
  // The explicit length keeps the NUL and "rest" inside the view, so the split itself must stop at
  // the NUL.
  CommandLine line = splitCommandLine(std::string_view("a.txt ,\0 rest", 13));
  EXPECT_EQ(line.settings.delimiter, ",");
  EXPECT_EQ(line.settings.reportTarget, "");
}

TEST(CommandLine, JoinsArgumentsWithSingleBlanks) {
  const char* argv[] = {"kelvo", "data.txt", "", ",", "prn"};
  // The empty argument leaves two blanks in a row, which the split reads as an empty delimiter.
  EXPECT_EQ(commandTail(5, argv), "data.txt  , prn");
  const char* none[] = {"kelvo"};
  EXPECT_EQ(commandTail(1, none), "");
}

TEST(CommandLine, RefusesATailOverTheLimit) {
  // One argument exactly MAX_COMMAND_TAIL long fits. Adding "," brings a blank and a byte, two
  // over the limit, and raises code 14.
  std::string longArg(MAX_COMMAND_TAIL, 'x');
  const char* fits[] = {"kelvo", longArg.c_str()};
  EXPECT_EQ(commandTail(2, fits).size(), MAX_COMMAND_TAIL);
  const char* over[] = {"kelvo", longArg.c_str(), ","};
  try {
    commandTail(3, over);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, 14);
  }
}

}  // namespace
}  // namespace kelvo
