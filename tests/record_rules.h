// The reading and splitting rules taken literally: a byte at a time with a one-byte step back,
// then a field at a time with 1-based positions and a rest that is copied and cut. The reference
// that the line reader and the field splitter, walking the classifier's masks, must agree with,
// record by record and failure by failure (tests/record_pass_test.cpp, fuzz/record_pass_fuzz.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/field_splitter.h"
#include "analysis/line_reader.h"
#include "analysis/loop_copies.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"
#include "analysis/vector_target.h"
#include "base/failure.h"
#include "base/limits.h"
#include "platform/file_system/byte_source.h"

namespace kelvo::rules {

// One record as a run sees it: its line, the lengths of its fields 1 to fieldCount and the
// bytes all held field texts take afterwards.
struct Record {
  std::string line;
  std::vector<int32_t> lengths;
  int64_t heldBytes = 0;
  bool operator==(const Record&) const = default;
};

// The records of a run in order, then the failure that ended it (0: none).
struct Outcome {
  std::vector<Record> records;
  int failure = 0;
  bool operator==(const Outcome&) const = default;
};

// The reading rules: the input ends at the first 1Ah; CR or CR LF ends a line unless the CR
// directly follows an LF of the same line; 00h is dropped but is still the byte before a CR.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data.substr(0, data.find('\x1a'))) {}
  bool atEnd() const { return at_ == data_.size(); }
  std::string readLine() {
    std::string line;
    char before = '\0';
    while (at_ < data_.size()) {
      const char c = data_[at_++];
      if (c == '\r' && before != '\n') {
        if (at_ < data_.size() && data_[at_] == '\n') ++at_;
        break;
      }
      if (c != '\0') line += c;
      before = c;
    }
    return line;
  }

 private:
  std::string_view data_;
  size_t at_ = 0;
};

// Searching `text` for `pattern` from position `start` (from 1): the first position at which the
// whole pattern lies inside the text, or 0. An empty text holds nothing; an empty pattern is
// found at the start itself when the start lies inside the text.
inline size_t search(const std::string& text, size_t start, const std::string& pattern) {
  if (text.empty() || start > text.size()) return 0;
  for (size_t p = start; p + pattern.size() <= text.size() + 1; ++p) {
    if (text.compare(p - 1, pattern.size(), pattern) == 0) return p;
  }
  return 0;
}

// The splitting rules over `fieldText` (every text ever held, by position; entry 0 unused).
// Returns the number of fields, or the negated failure code.
inline int split(const std::string& line, const std::string& delimiter,
                 std::vector<std::string>& fieldText) {
  int count = 0;
  std::string rest = line;
  do {
    const auto n = static_cast<size_t>(++count);
    if (fieldText.size() <= n) fieldText.resize(n + 1);
    std::string& text = fieldText[n];
    if (!rest.empty() && rest[0] == '"') {
      const size_t p = search(rest, 2, "\"");
      if (p == 0) return -ILLEGAL_FUNCTION_CALL;
      text = rest.substr(1, p - 2);
      rest = p + 1 >= rest.size() ? "" : rest.substr(p + 1);
    } else {
      const size_t p = search(rest, 1, delimiter);
      if (p > 0) {
        text = rest.substr(0, p - 1);
        rest = rest.substr(p);
      } else {
        text = rest;
        rest.clear();
      }
    }
  } while (!rest.empty());
  return count;
}

// A whole run by the rules: each line must fit beside the settings texts and the held field
// texts (and within MAX_LINE); each split needs room for the line, its working copy and the
// held texts.
inline Outcome run(std::string_view data, const std::string& delimiter, int64_t settingsBytes) {
  Reader reader(data);
  std::vector<std::string> fieldText(1);
  Outcome outcome;
  while (!reader.atEnd()) {
    const std::string line = reader.readLine();
    int64_t held = 0;
    for (const std::string& text : fieldText) held += static_cast<int64_t>(text.size());
    const int64_t space = STRING_SPACE - settingsBytes - held;
    const auto length = static_cast<int64_t>(line.size());
    if (length > std::min<int64_t>(space, MAX_LINE)) {
      outcome.failure = space < MAX_LINE ? OUT_OF_STRING_SPACE : ILLEGAL_FUNCTION_CALL;
      return outcome;
    }
    if (settingsBytes + 2 * length + held > STRING_SPACE) {
      outcome.failure = OUT_OF_STRING_SPACE;
      return outcome;
    }
    const int count = split(line, delimiter, fieldText);
    if (count < 0) {
      outcome.failure = -count;
      return outcome;
    }
    Record record{line, {}, 0};
    for (int i = 1; i <= count; ++i)
      record.lengths.push_back(static_cast<int32_t>(fieldText[i].size()));
    for (const std::string& text : fieldText) record.heldBytes += static_cast<int64_t>(text.size());
    outcome.records.push_back(record);
  }
  return outcome;
}

// The same run through the line reader and the field splitter, as the record loops drive them,
// in the copy of the loops the vector target in use runs (loop_copies.h).
struct ReaderRun {
  template <int32_t W>
  [[gnu::always_inline]] static void run(LineReader& reader, RecordFields& fields,
                                         StringSpace& space, Outcome& outcome) {
    while (!inputAtEnd(reader)) {
      const std::string_view line = readLine(reader, space);
      splitRecord<W>(classifiedLine(reader), fields, space);
      Record record{std::string(line), {}, space.heldBytes};
      record.lengths.assign(fields.fieldLength.begin() + 1,
                            fields.fieldLength.begin() + 1 + fields.fieldCount);
      outcome.records.push_back(record);
    }
  }
};

inline Outcome runReader(ByteSource& source, const std::string& delimiter, int64_t settingsBytes) {
  LineReader reader;
  RecordFields fields;
  StringSpace space{settingsBytes};
  Outcome outcome;
  openInput(reader, source, delimiter);
  try {
    runLoopCopy<ReaderRun>(reader, fields, space, outcome);
  } catch (const Failure& failure) {
    outcome.failure = failure.code;
  }
  closeInput(reader);
  return outcome;
}

}  // namespace kelvo::rules
