// Number templates: every number shown on the screen or written into the report becomes text
// here, either set into the digit fields of a fixed template or written plain.
//
// A digit field begins at a "#" and runs on over every directly following "#" or ","; each of
// those characters is one position. A "," inside a field only turns thousands separators on.
// Every other character of a template is literal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kelvo {

constexpr std::string_view SCREEN_ROW_TEMPLATE = "###:  Size Min: #### Max: ####";
constexpr std::string_view FIELD_COUNT_TEMPLATE = "Min Fields: #### Max Fields: ####";
constexpr std::string_view REPORT_ROW_TEMPLATE = "####:  Size Min: #####,    Max: #####,";
constexpr std::string_view RECORDS_READ_TEMPLATE = "Records Read: #######,";

// Appends the text of one output statement to `out`: the template with the values set into its
// digit fields in order, right-aligned; no line end. A value too long for its field is written
// whole after a "%" (in exponent form when it overflows by five or more). Extra values reuse the
// template from its start; with fewer values the text stops at the first field left without
// one. A template without a digit field, or with a field over 24 positions, raises
// ILLEGAL_FUNCTION_CALL before anything is appended.
void applyTemplate(std::string& out, std::string_view tmpl, std::span<const int64_t> values);

// The same statement as a new string.
std::string applyTemplate(std::string_view tmpl, std::initializer_list<int64_t> values);

// Appends the number written without a template: a blank (or "-" when negative), the digits,
// one blank.
void plainNumber(std::string& out, int64_t value);

// The same text as a new string.
std::string plainNumber(int64_t value);

}  // namespace kelvo
