/*
 * Checks the short-name rules of the file system layer. isShortName accepts a name of up to eight
 * usable characters plus an optional extension of up to three. dosNames maps each host name to a
 * distinct short name. matchesPattern matches wildcards, and dosDeviceName recognises device
 * names. Most tests go through namesOf, so that each expectation can be looked up by its host
 * name.
 */
#include "platform/file_system/dos_names.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <unordered_set>

namespace kelvo {
namespace {

// Relies on dosNames returning one name per host name, in the same order; a host name given twice
// would keep only its last pairing in the map.
std::map<std::string, std::string> namesOf(const std::vector<std::string>& hostNames) {
  const std::vector<std::string> names = dosNames(hostNames);
  std::map<std::string, std::string> byHost;
  for (size_t i = 0; i < hostNames.size(); ++i) byHost[hostNames[i]] = names[i];
  return byHost;
}

TEST(ShortNames, AreUpToEightAndThreeUsableCharacters) {
  // Bytes above 127 count as usable, so the last case passes, and a tilde is allowed as in
  // generated aliases.
  for (const char* good : {"A", "NAME.TXT", "ABCDEFGH.ABC", "A~1", "X.Y", "1234", "\xe9T\xe9"}) {
    EXPECT_TRUE(isShortName(good)) << good;
  }
  // Refused: empty, a leading dot, a nine-character basis, a four-character extension, a trailing
  // dot, two dots, blanks, plus, wildcards, backslash and the dot entries.
  for (const char* bad : {"", ".PROFILE", "ABCDEFGHI", "NAME.TEXT", "NAME.", "A.B.C", "A B", "A+B",
                          "A*", "A?", "A\\B", ".", ".."}) {
    EXPECT_FALSE(isShortName(bad)) << bad;
  }
}

TEST(DosNames, KeepValidNamesAndAliasTheRest) {
  const auto names = namesOf({"readme.txt", "Makefile", "longfilename.text", "longfile name.txt",
                              "longfileother.txt", "archive.tar.gz", ".bashrc", "+++", "a b",
                              "x.y.", "\xe9t\xe9"});
  EXPECT_EQ(names.at("readme.txt"), "README.TXT");
  EXPECT_EQ(names.at("Makefile"), "MAKEFILE");
  // Same BASIS and EXT share the count, in byte order of the host names.
  EXPECT_EQ(names.at("longfile name.txt"), "LONGFI~1.TXT");
  EXPECT_EQ(names.at("longfileother.txt"), "LONGFI~2.TXT");
  EXPECT_EQ(names.at("longfilename.text"), "LONGFI~1.TEX");
  // Only the text after the last dot becomes the extension, and the basis keeps six characters to
  // leave room for ~1.
  EXPECT_EQ(names.at("archive.tar.gz"), "ARCHIV~1.GZ");
  // An empty or wholly unusable basis becomes "_". Blanks and dots dropped from the basis give AB
  // and XY.
  EXPECT_EQ(names.at(".bashrc"), "_~1.BAS");
  EXPECT_EQ(names.at("+++"), "_~1");
  EXPECT_EQ(names.at("a b"), "AB~1");
  EXPECT_EQ(names.at("x.y."), "XY~1");
  EXPECT_EQ(names.at("\xe9t\xe9"), "\xe9T\xe9");
}

TEST(DosNames, FirstInByteOrderKeepsAnUpperCasedName) {
  const auto names = namesOf({"data.csv", "DATA.CSV", "Data.csv"});
  // Upper-case bytes sort before lower-case ones, so "DATA.CSV" comes first and keeps its own
  // name. The other two then alias in byte order, "Data.csv" before "data.csv".
  EXPECT_EQ(names.at("DATA.CSV"), "DATA.CSV");
  EXPECT_EQ(names.at("Data.csv"), "DATA~1.CSV");
  EXPECT_EQ(names.at("data.csv"), "DATA~2.CSV");
}

TEST(DosNames, SkipAliasesThatAreRealNames) {
  // Real names that look like aliases, in either case, are skipped by the counter, which goes on
  // at 3.
  const auto names = namesOf({"longname1", "longname2", "LONGNA~1", "longna~2"});
  EXPECT_EQ(names.at("LONGNA~1"), "LONGNA~1");
  EXPECT_EQ(names.at("longna~2"), "LONGNA~2");
  EXPECT_EQ(names.at("longname1"), "LONGNA~3");
  EXPECT_EQ(names.at("longname2"), "LONGNA~4");
}

TEST(DosNames, ShortenTheBasisForLongerNumbers) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 120; ++i)
    hosts.push_back(std::string("reportfile").append(std::to_string(1000 + i)) + ".txt");
  const auto names = namesOf(hosts);
  EXPECT_EQ(names.at("reportfile1000.txt"), "REPORT~1.TXT");
  // The basis shrinks so that basis, tilde and number fill eight characters: six for one digit,
  // five for two, four for three. reportfile1009 is the tenth in byte order, so it gets REPOR~10.
  EXPECT_EQ(names.at("reportfile1008.txt"), "REPORT~9.TXT");
  EXPECT_EQ(names.at("reportfile1009.txt"), "REPOR~10.TXT");
  EXPECT_EQ(names.at("reportfile1098.txt"), "REPOR~99.TXT");
  EXPECT_EQ(names.at("reportfile1099.txt"), "REPO~100.TXT");
}

TEST(DosNames, AreDistinctAndQuickForALargeDirectory) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 10000; ++i)
    hosts.push_back(std::string("measurement_").append(std::to_string(i)) + ".data");
  for (int i = 0; i < 10000; ++i) hosts.push_back(std::string("f").append(std::to_string(i)));
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> names = dosNames(hosts);
  // Twenty thousand names over two bases must be named within one second, all distinct and all
  // valid short names.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  const std::unordered_set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), hosts.size());
  for (const std::string& name : names) EXPECT_TRUE(isShortName(name)) << name;
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// Name and extension are matched each on their own. A pattern without a dot fits only a name
// without an extension, and "?" can also stand for a missing character at the end of its part.
TEST(MatchesPattern, MatchesNameAndExtensionSeparately) {
  const MatchCase cases[] = {
      {"*.*", "NAME.TXT", true},
      {"*.*", "NAME", true},
      {"*", "NAME", true},
      {"*", "NAME.TXT", false},
      {"*.TXT", "NAME.TXT", true},
      {"*.TXT", "NAME.TX", false},
      {"N*.T*", "NAME.TXT", true},
      {"N*E.TXT", "NOPE.TXT", true},
      {"?AME.TXT", "NAME.TXT", true},
      {"NAM?.TXT", "NAM.TXT", true},
      {"NA?.TXT", "NAME.TXT", false},
      {"NAME.???", "NAME", true},
      {"NAME.TXT", "NAME.TXT", true},
      {"NAME", "NAME.TXT", false},
      {"NAME.TXT", "NAME", false},
      {"*.", "NAME", true},
      {"*.", "NAME.TXT", false},
      {"????????.???", "A.B", true},
      {"A*", "ABCDEFGH", true},
      {"B*", "ABCDEFGH", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DosDeviceName, IsTheWholeLastComponent) {
  using Kind = DosDevice::Kind;
  const struct {
    const char* name;
    Kind kind;
    int unit;
  } devices[] = {{"CON", Kind::console, 0},  {"NUL", Kind::nul, 0},      {"PRN", Kind::printer, 1},
                 {"LPT1", Kind::printer, 1}, {"LPT3", Kind::printer, 3}, {"AUX", Kind::serial, 1},
                 {"COM1", Kind::serial, 1},  {"COM4", Kind::serial, 4}};
  for (const auto& d : devices) {
    const auto device = dosDeviceName(d.name);
    ASSERT_TRUE(device) << d.name;
    EXPECT_EQ(device->kind, d.kind) << d.name;
    EXPECT_EQ(device->unit, d.unit) << d.name;
  }
  // Only the whole last component counts. An extension, an out-of-range or missing unit, or extra
  // letters give no device, while PRN and AUX are unit 1 of their kind.
  for (const char* name : {"LPT2.TXT", "NUL.X", "LPT4", "LPT0", "COM5", "COM", "CONX", "LPT", ""}) {
    EXPECT_FALSE(dosDeviceName(name)) << name;
  }
}

}  // namespace
}  // namespace kelvo
