#include "output/number_templates.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/failure.h"

namespace kelvo {
namespace {

constexpr size_t MAX_FIELD_WIDTH = 24;

// An overflow of this many characters or more switches a value to the exponent form.
constexpr size_t EXPONENT_OVERFLOW = 5;

// Room for any 64-bit value with separators and a sign: 19 digits, 6 commas and "-".
constexpr size_t NUMBER_ROOM = 26;
using NumberBuffer = std::array<char, NUMBER_ROOM>;

constexpr std::array<char, 200> makeDigitPairs() {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}

// "00" to "99": the digits come two per division.
constexpr std::array<char, 200> DIGIT_PAIRS = makeDigitPairs();

uint64_t magnitude(int64_t value) {
  // Unsigned negation also holds the magnitude of INT64_MIN.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Writes the decimal digits of `value` backwards so that they end just before `end`; returns
// the first digit. Zero is the single digit "0".
char* writeDigits(char* end, uint64_t value) {
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, &DIGIT_PAIRS[(value % 100) * 2], 2);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, &DIGIT_PAIRS[value * 2], 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// As writeDigits, with a "," between each group of three digits counted from the right.
char* writeGroupedDigits(char* end, uint64_t value) {
  while (value >= 1000) {
    const uint64_t group = value % 1000;
    end -= 2;
    std::memcpy(end, &DIGIT_PAIRS[(group % 100) * 2], 2);
    *--end = static_cast<char>('0' + group / 100);
    *--end = ',';
    value /= 1000;
  }
  return writeDigits(end, value);
}

struct DigitField {
  size_t start = 0;  // place of its first "#"; the template's length when there is no field
  size_t width = 0;  // positions; 0 when there is no field
  bool separators = false;
};

// The first digit field at or after `from`.
DigitField findField(std::string_view tmpl, size_t from) {
  const size_t start = tmpl.find('#', from);
  if (start == std::string_view::npos) return {tmpl.size(), 0, false};
  const size_t end = std::min(tmpl.find_first_not_of("#,", start), tmpl.size());
  const std::string_view span = tmpl.substr(start, end - start);
  return {start, span.size(), span.find(',') != std::string_view::npos};
}

// Rejects a template without a digit field or with one over MAX_FIELD_WIDTH positions.
void checkTemplate(std::string_view tmpl) {
  DigitField field = findField(tmpl, 0);
  if (field.width == 0) raiseFailure(ILLEGAL_FUNCTION_CALL);
  for (; field.width != 0; field = findField(tmpl, field.start + field.width)) {
    if (field.width > MAX_FIELD_WIDTH) raiseFailure(ILLEGAL_FUNCTION_CALL);
  }
}

// Appends the exponent form of a value that overflows a field of `width` positions: a sign
// position, the magnitude rounded half up to width - 1 significant digits written as a whole
// number, "E", the exponent's sign and its digits, at least two. A one-position field keeps one
// significant digit rather than none. With 64-bit values and fields of at most 24 positions the
// exponent lies between -1 and +18, so it always has exactly two digits.
void appendExponentForm(std::string& out, int64_t value, size_t width) {
  NumberBuffer buffer;
  char* const end = buffer.data() + buffer.size();
  char* const digits = writeDigits(end, magnitude(value));
  const int count = static_cast<int>(end - digits);
  const int kept = std::max(static_cast<int>(width) - 1, 1);
  int exponent = count - kept;
  out += value < 0 ? '-' : ' ';
  if (exponent <= 0) {
    // Fewer digits than kept: trailing zeros with a negative exponent keep the value.
    out.append(digits, end);
    out.append(static_cast<size_t>(-exponent), '0');
  } else {
    if (digits[kept] >= '5') {
      int i = kept - 1;
      for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {  // all nines carried out: 10...0 one power of ten higher
        digits[0] = '1';
        ++exponent;
      }
    }
    out.append(digits, static_cast<size_t>(kept));
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  char* exponentDigits =
      writeDigits(end, static_cast<uint64_t>(exponent < 0 ? -exponent : exponent));
  if (end - exponentDigits < 2) *--exponentDigits = '0';
  out.append(exponentDigits, end);
}

// Appends the value set into the field: right-aligned when it fits, else "%" and the whole
// number, or "%" and the exponent form when it overflows by EXPONENT_OVERFLOW or more.
void setValue(std::string& out, int64_t value, const DigitField& field) {
  NumberBuffer buffer;
  char* const end = buffer.data() + buffer.size();
  const uint64_t digits = magnitude(value);
  char* text = field.separators ? writeGroupedDigits(end, digits) : writeDigits(end, digits);
  if (value < 0) *--text = '-';
  const size_t length = static_cast<size_t>(end - text);
  if (length <= field.width) {
    out.append(field.width - length, ' ');
    out.append(text, length);
    return;
  }
  out += '%';
  if (length - field.width < EXPONENT_OVERFLOW) {
    out.append(text, length);
  } else {
    appendExponentForm(out, value, field.width);
  }
}

}  // namespace

void applyTemplate(std::string& out, std::string_view tmpl, std::span<const int64_t> values) {
  checkTemplate(tmpl);
  size_t place = 0;
  for (const int64_t value : values) {
    DigitField field = findField(tmpl, place);
    if (field.width == 0) {  // past the last field: the template starts over
      out.append(tmpl.substr(place));
      place = 0;
      field = findField(tmpl, 0);
    }
    out.append(tmpl.substr(place, field.start - place));
    setValue(out, value, field);
    place = field.start + field.width;
  }
  out.append(tmpl.substr(place, findField(tmpl, place).start - place));
}

std::string applyTemplate(std::string_view tmpl, std::initializer_list<int64_t> values) {
  std::string out;
  applyTemplate(out, tmpl, std::span<const int64_t>(values.begin(), values.size()));
  return out;
}

void plainNumber(std::string& out, int64_t value) {
  NumberBuffer buffer;
  char* const end = buffer.data() + buffer.size();
  char* const digits = writeDigits(end, magnitude(value));
  out += value < 0 ? '-' : ' ';
  out.append(digits, end);
  out += ' ';
}

std::string plainNumber(int64_t value) {
  std::string out;
  plainNumber(out, value);
  return out;
}

}  // namespace kelvo
