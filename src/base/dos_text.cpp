/*
 * Applies the DOS text rules byte by byte; the comparison upper-cases only its first argument, and
 * trimming returns a view into the caller's text.
 */
#include "base/dos_text.h"

namespace kelvo {

std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperCased(c);
  return out;
}

bool equalsUpperCased(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (upperCased(text[i]) != upper[i]) return false;
  return true;
}

std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // All blanks or empty: an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace kelvo
