// Reading a console's cells in tests: rows as text and the attributes of cells.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "output/text_console.h"

namespace kelvo::screen_text {

// The characters of one row (from 1), trailing blanks trimmed.
inline std::string rowText(const ConsoleState& console, int row) {
  std::string text;
  for (int column = 1; column <= console.screenWidth; ++column) {
    text += static_cast<char>(cellAt(console, row, column).ch);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Every row's text, rows 1 to screenRows (index row - 1).
inline std::vector<std::string> screenRows(const ConsoleState& console) {
  std::vector<std::string> rows;
  for (int row = 1; row <= console.screenRows; ++row) rows.push_back(rowText(console, row));
  return rows;
}

// The attributes of one row as runs, "07x49 0Fx31": attribute in hex, then how many cells.
inline std::string attributeRuns(const ConsoleState& console, int row) {
  std::string runs;
  int column = 1;
  while (column <= console.screenWidth) {
    const uint8_t attr = cellAt(console, row, column).attr;
    int count = 0;
    for (; column <= console.screenWidth && cellAt(console, row, column).attr == attr; ++column) {
      ++count;
    }
    char run[16];
    std::snprintf(run, sizeof run, "%s%02Xx%d", runs.empty() ? "" : " ", attr, count);
    runs += run;
  }
  return runs;
}

// Succeeds when cells firstColumn..lastColumn of the row all hold the attribute.
inline testing::AssertionResult attributesAre(const ConsoleState& console, int row, int firstColumn,
                                              int lastColumn, uint8_t attr) {
  for (int column = firstColumn; column <= lastColumn; ++column) {
    const uint8_t found = cellAt(console, row, column).attr;
    if (found != attr) {
      return testing::AssertionFailure()
             << "row " << row << " column " << column << " has attribute " << int{found}
             << ", expected " << int{attr} << " (row: " << attributeRuns(console, row) << ")";
    }
  }
  return testing::AssertionSuccess();
}

// Succeeds when two consoles are equal in every respect; else names the first difference.
inline testing::AssertionResult sameConsole(const ConsoleState& a, const ConsoleState& b) {
  if (a == b) return testing::AssertionSuccess();
  if (a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn) {
    return testing::AssertionFailure() << "cursor at " << a.cursorRow << "," << a.cursorColumn
                                       << " and at " << b.cursorRow << "," << b.cursorColumn;
  }
  for (int row = 1; row <= std::min(a.screenRows, b.screenRows); ++row) {
    if (rowText(a, row) != rowText(b, row) || attributeRuns(a, row) != attributeRuns(b, row)) {
      return testing::AssertionFailure()
             << "row " << row << ":\n  \"" << rowText(a, row) << "\" " << attributeRuns(a, row)
             << "\n  \"" << rowText(b, row) << "\" " << attributeRuns(b, row);
    }
  }
  return testing::AssertionFailure() << "the consoles differ in written marks, row marks, "
                                        "pending scrolls or bells, or colours";
}

// A console of 25 rows started with the cursor at row 1, column 1.
inline ConsoleState freshConsole() {
  ConsoleState console;
  startConsole(console, 25, 1, 1);
  return console;
}

}  // namespace kelvo::screen_text
