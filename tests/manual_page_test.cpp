// The manual page against the program: every failure message the program can show has its
// entry in DIAGNOSTICS, under its code, and every entry there is the program's own message.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "base/failure.h"

namespace kelvo {
namespace {

std::string manualPage() {
  std::ifstream file(KELVO_MANUAL_PAGE_SOURCE);
  EXPECT_TRUE(file) << "cannot read " << KELVO_MANUAL_PAGE_SOURCE;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The entries of DIAGNOSTICS: each is a line `.B "CODE  MESSAGE"`.
std::map<int, std::string> diagnosticEntries(const std::string& page) {
  static const std::regex entry(R"re(^\.B "(\d+)  ([^"]+)"$)re", std::regex::multiline);
  std::map<int, std::string> entries;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), entry);
       it != std::sregex_iterator(); ++it)
    entries[std::stoi((*it)[1])] = (*it)[2];
  return entries;
}

TEST(ManualPage, NamesEveryFailureMessageUnderItsCode) {
  const std::map<int, std::string> entries = diagnosticEntries(manualPage());
  ASSERT_FALSE(failureTable().empty());
  for (const auto& [code, message] : failureTable()) {
    const auto found = entries.find(code);
    ASSERT_NE(found, entries.end()) << "no entry for " << code << " \"" << message << "\"";
    EXPECT_EQ(found->second, message) << "code " << code;
  }
}

TEST(ManualPage, HasNoEntryTheProgramDoesNotKnow) {
  for (const auto& [code, message] : diagnosticEntries(manualPage()))
    EXPECT_EQ(failureMessage(code), message) << "code " << code;
}

TEST(ManualPage, ExplainsTheMessageOfUnknownCodes) {
  EXPECT_NE(manualPage().find(".B \"" + std::string(UNPRINTABLE_ERROR) + "\""), std::string::npos);
}

}  // namespace
}  // namespace kelvo
