/*
 * Checks normalisePath, which turns a typed name and an optional current directory into a full
 * upper-case path or raises a Failure with a code. Also checks splitNormalisedPath, which breaks
 * such a path into directories and a last component. In the cases here, code 68 comes for drives
 * other than C and for relative names without a current directory; code 64 comes for other refused
 * names.
 */
#include "platform/file_system/dos_path.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace kelvo {
namespace {

using namespace std::string_literals;

// Has no drive letter; the expected paths put "C:" in front of it.
constexpr std::string_view WORK = "\\WORK\\MAIN";

struct NameCase {
  std::string name;
  std::string expected;  // the full path, or empty when `failure` is expected
  int failure = 0;
  bool pattern = false;
  // std::nullopt means no current directory. Relative names then fail with 68, while rooted ones
  // still resolve.
  std::optional<std::string_view> currentDirectory = WORK;
};

// Assigns result only on success; the loop compares it only for cases expecting code 0.
int failureOf(const NameCase& c, NormalisedPath& result) {
  try {
    result = normalisePath(c.name, c.currentDirectory);
    return 0;
  } catch (const Failure& f) {
    return f.code;
  }
}

TEST(NormalisePath, FollowsTheNameRules) {
  // Twelve components of nine bytes make 108. Adding "C:" (2), "\ABCDE" (6) and "\ABCDEFGH.TXT"
  // (13) reaches 129, the limit, and one more letter fails.
  const std::string dirs12 = [] {
    std::string s;
    for (int i = 0; i < 12; ++i) s += "\\ABCDEFGH";
    return s;
  }();
  // Trailing blanks and NULs are cut, but leading ones are refused. A dotless component longer
  // than eight characters is split after the eighth into name and extension. With a dot, a basis
  // over eight fails and the extension is cut to three.
  const std::vector<NameCase> cases = {
      {"NAME.TXT", "C:\\WORK\\MAIN\\NAME.TXT"},
      {"name.txt", "C:\\WORK\\MAIN\\NAME.TXT"},
      {"NAME.TXT  ", "C:\\WORK\\MAIN\\NAME.TXT"},
      {"NAME.TXT \0 \0"s, "C:\\WORK\\MAIN\\NAME.TXT"},
      {"c:name.txt", "C:\\WORK\\MAIN\\NAME.TXT"},
      {"c:\\data\\x.csv", "C:\\DATA\\X.CSV"},
      {"C:/data/x.csv", "C:\\DATA\\X.CSV"},
      {"\\data", "C:\\DATA"},
      {"sub\\x", "C:\\WORK\\MAIN\\SUB\\X"},
      {"A B.TXT", "C:\\WORK\\MAIN\\A B.TXT"},
      {"\xe9t\xe9.txt", "C:\\WORK\\MAIN\\\xe9T\xe9.TXT"},
      // Network names get no drive and no directory.
      {"\\\\server\\share\\x", "\\\\SERVER\\SHARE\\X"},
      {"//server/share/x", "\\\\SERVER\\SHARE\\X"},
      {"\\\\server\\share\\..\\..\\..", "", 64},
      // Drives.
      {"D:X", "", 68},
      {"d:\\x", "", 68},
      {"1:X", "", 68},
      {"X", "", 68, false, std::nullopt},
      {"C:X", "", 68, false, std::nullopt},
      {"\\X", "C:\\X", 0, false, std::nullopt},
      {"D:\\X<", "", 68},
      // Refused characters.
      {"A+B", "", 64},
      {"A,B", "", 64},
      {"A;B", "", 64},
      {"A=B", "", 64},
      {"A<B", "", 64},
      {"A>B", "", 64},
      {"A[B", "", 64},
      {"A]B", "", 64},
      {"A|B", "", 64},
      {"A\"B", "", 64},
      {"AB:C", "", 64},
      {"C:A:B", "", 64},
      {"A:B", "", 68},
      {"A\x01"
       "B",
       "", 64},
      {"A\x1f", "", 64},
      {"A\tB", "", 64},
      {"\0A"s, "", 64},
      // Dot components.
      {".\\X", "C:\\WORK\\MAIN\\X"},
      {"..\\X", "C:\\WORK\\X"},
      {"..\\..\\X", "C:\\X"},
      {"..\\..\\..\\X", "", 64},
      {"C:\\..", "", 64},
      {"\\a\\.\\b\\..\\c", "C:\\A\\C"},
      {".", "C:\\WORK\\MAIN"},
      {"..", "C:\\WORK"},
      {"..\\..", "C:\\"},
      {"...", "", 64},
      {".X", "", 64},
      {"..X", "", 64},
      {"SUB\\.X\\Y", "", 64},
      {" X", "", 64},
      {"SUB\\ X", "", 64},
      {"a\\\\b", "C:\\WORK\\MAIN\\A\\B"},
      // Eight characters and three.
      {"VERYLONGNAME", "C:\\WORK\\MAIN\\VERYLONG.NAM"},
      {"VERYLONGNAME.TXT", "", 64},
      {"NAME.TEXT", "C:\\WORK\\MAIN\\NAME.TEX"},
      {"ABCDEFGH.TXT", "C:\\WORK\\MAIN\\ABCDEFGH.TXT"},
      {"ABCDEFGHI", "C:\\WORK\\MAIN\\ABCDEFGH.I"},
      {"ABCDEFGHI.", "", 64},
      {"A.B.C", "", 64},
      {"NAME.", "C:\\WORK\\MAIN\\NAME"},
      {"LONGDIRECTORY\\X", "C:\\WORK\\MAIN\\LONGDIRE.CTO\\X"},
      // Directories and patterns.
      {"C:", "C:\\WORK\\MAIN\\"},
      {"C:\\", "C:\\"},
      {"sub\\", "C:\\WORK\\MAIN\\SUB\\"},
      {"sub/", "C:\\WORK\\MAIN\\SUB\\"},
      {"*.txt", "C:\\WORK\\MAIN\\*.TXT", 0, true},
      {"DATA?.CSV", "C:\\WORK\\MAIN\\DATA?.CSV", 0, true},
      {"verylong*", "C:\\WORK\\MAIN\\VERYLONG.*", 0, true},
      {"S*\\X", "C:\\WORK\\MAIN\\S*\\X", 0, false},
      // The root as the current directory.
      {"X", "C:\\X", 0, false, "\\"},
      {"X", "C:\\X", 0, false, ""},
      {"..\\X", "", 64, false, "\\"},
      // 129 characters at most, the current directory included.
      {dirs12 + "\\ABCDE\\ABCDEFGH.TXT", "C:" + dirs12 + "\\ABCDE\\ABCDEFGH.TXT"},
      {dirs12 + "\\ABCDEF\\ABCDEFGH.TXT", "", 64},
  };
  for (const NameCase& c : cases) {
    NormalisedPath result;
    const int failure = failureOf(c, result);
    // Declared after the call, yet it still labels each expectation below with the case's name.
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(failure, c.failure);
    if (c.failure == 0) {
      EXPECT_EQ(result.path, c.expected);
      EXPECT_EQ(result.pattern, c.pattern);
    }
  }
}

TEST(NormalisePath, CountsTheCurrentDirectoryInTheLimit) {
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += "\\ABCDEFGH";
  const std::string fits = deep + "\\ABCDE";
  const std::string tooDeep = deep + "\\ABCDEF";
  // The current directory counts toward 129: "fits" gives 2+108+6+13 bytes. A rooted name ignores
  // the current directory, so it still resolves under tooDeep.
  EXPECT_EQ(normalisePath("ABCDEFGH.TXT", fits).path.size(), 129u);
  EXPECT_THROW(normalisePath("ABCDEFGH.TXT", std::string_view(tooDeep)), Failure);
  EXPECT_EQ(normalisePath("\\X", std::string_view(tooDeep)).path, "C:\\X");
}

TEST(SplitNormalisedPath, TakesThePathApart) {
  DosPathParts p = splitNormalisedPath("C:\\WORK\\MAIN\\NAME.TXT");
  EXPECT_FALSE(p.network);
  EXPECT_EQ(p.directories, (std::vector<std::string>{"WORK", "MAIN"}));
  EXPECT_EQ(p.last, "NAME.TXT");

  // A path ending in a backslash yields an empty last component. For a network path, server and
  // share lead the directories.
  p = splitNormalisedPath("C:\\");
  EXPECT_TRUE(p.directories.empty());
  EXPECT_EQ(p.last, "");

  p = splitNormalisedPath("C:\\SUB\\");
  EXPECT_EQ(p.directories, std::vector<std::string>{"SUB"});
  EXPECT_EQ(p.last, "");

  p = splitNormalisedPath("\\\\SERVER\\SHARE\\X");
  EXPECT_TRUE(p.network);
  EXPECT_EQ(p.directories, (std::vector<std::string>{"SERVER", "SHARE"}));
  EXPECT_EQ(p.last, "X");
}

}  // namespace
}  // namespace kelvo
