// The text rules the program applies in several layers: DOS upper-casing and blank trimming.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// The program's upper-casing of names and the command line: a to z become A to Z, every other
// byte stays as it is.
constexpr char upperCased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with upperCased applied to every byte.
std::string upperCased(std::string_view text);

// True when `text`, upper-cased, is `upper`.
bool equalsUpperCased(std::string_view text, std::string_view upper);

// `text` without the blanks (20h only) at its start and end.
std::string_view trimBlanks(std::string_view text);

}  // namespace kelvo
