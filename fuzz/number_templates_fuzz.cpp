// applyTemplate and plainNumber over arbitrary templates and 64-bit values, against a reference
// written from the template rules: fields right-aligned when they fit, "%" and the whole number
// when they overflow by 1 to 4, "%" and the exponent form (checked for its value) beyond that.
#include <algorithm>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fuzz_input.h"
#include "output/number_templates.h"

namespace kelvo::fuzz {
namespace {

std::string magnitudeDigits(int64_t value) {
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return std::to_string(magnitude);
}

// The exponent form of a magnitude: rounded half up to `kept` significant digits, and the
// power of ten that the digits are to be multiplied with.
std::string exponentForm(const std::string& digits, size_t kept) {
  std::string head = digits.substr(0, std::min(kept, digits.size()));
  int exponent = static_cast<int>(digits.size()) - static_cast<int>(kept);
  if (digits.size() < kept) head.append(kept - digits.size(), '0');
  if (digits.size() > kept && digits[kept] >= '5') {
    size_t i = head.size();
    while (i > 0 && head[i - 1] == '9') head[--i] = '0';
    if (i == 0) {
      head = "1" + head.substr(0, kept - 1);
      ++exponent;
    } else {
      ++head[i - 1];
    }
  }
  const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
  return head + "E" + (exponent < 0 ? "-" : "+") + (power.size() < 2 ? "0" : "") + power;
}

std::string setValue(int64_t value, size_t width, bool separators) {
  const std::string digits = magnitudeDigits(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (separators && i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  if (value < 0) text = "-" + text;
  if (text.size() <= width) return std::string(width - text.size(), ' ') + text;
  if (text.size() - width <= 4) return "%" + text;
  return "%" + std::string(value < 0 ? "-" : " ") +
         exponentForm(digits, std::max<size_t>(width, 2) - 1);
}

struct Field {
  size_t start, width;
  bool separators;
};

std::vector<Field> fieldsOf(const std::string& tmpl) {
  std::vector<Field> fields;
  for (size_t i = 0; i < tmpl.size();) {
    if (tmpl[i] != '#') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < tmpl.size() && (tmpl[end] == '#' || tmpl[end] == ',')) ++end;
    fields.push_back({i, end - i, tmpl.find(',', i) < end});
    i = end;
  }
  return fields;
}

// The whole statement, or the failure code 5 for a refused template.
std::string referenceApply(const std::string& tmpl, const std::vector<int64_t>& values,
                           int& failure) {
  const std::vector<Field> fields = fieldsOf(tmpl);
  failure = fields.empty() || std::any_of(fields.begin(), fields.end(),
                                          [](const Field& f) { return f.width > 24; })
                ? 5
                : 0;
  if (failure != 0) return {};
  std::string out;
  size_t place = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const Field& field = fields[i % fields.size()];
    if (i > 0 && i % fields.size() == 0) {  // the template starts over
      out += tmpl.substr(place);
      place = 0;
    }
    out += tmpl.substr(place, field.start - place);
    out += setValue(values[i], field.width, field.separators);
    place = field.start + field.width;
  }
  const size_t next = values.size() % fields.size() == 0 && !values.empty()
                          ? tmpl.size()
                          : fields[values.size() % fields.size()].start;
  out += tmpl.substr(place, next - place);
  return out;
}

}  // namespace
}  // namespace kelvo::fuzz

// Input: the number of values (0 to 7), eight bytes each, then the template.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvo;
  fuzz::FuzzInput input(data, size);
  std::vector<int64_t> values(input.byte() % 8);
  for (int64_t& value : values) value = static_cast<int64_t>(input.number(8));
  const std::string tmpl(input.rest());

  int expectedFailure = 0;
  const std::string expected = fuzz::referenceApply(tmpl, values, expectedFailure);
  std::string out = "x";
  try {
    applyTemplate(out, tmpl, values);
    fuzz::expect(expectedFailure == 0, "a refused template was taken");
    fuzz::expect(out == "x" + expected, "applyTemplate and reference disagree");
  } catch (const Failure& failure) {
    fuzz::expect(failure.code == expectedFailure, "a failure other than the template's 5");
    fuzz::expect(out == "x", "text appended before the failure");
  }
  for (const int64_t value : values) {
    fuzz::expect(plainNumber(value) == (value < 0 ? "-" : " ") + fuzz::magnitudeDigits(value) + " ",
                 "plainNumber");
  }
  return 0;
}
