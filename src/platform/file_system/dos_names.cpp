/*
 * Gives host directory entries their DOS names and answers questions about DOS names. dosNames
 * first lets each host name whose upper-cased form is already a valid 8.3 name keep it. It then
 * gives the rest ~N aliases built by aliasParts and aliasText, numbered per BASIS and EXT,
 * skipping names already given. matchesPattern compares names in the blank-padded 11-character
 * form that paddedForm builds, and dosDeviceName recognises device names. isUsable decides which
 * characters count, both in the 8.3 check and in alias text.
 */
#include "platform/file_system/dos_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "base/dos_text.h"

namespace kelvo {
namespace {

constexpr size_t NAME_WIDTH = 8;
constexpr size_t EXTENSION_WIDTH = 3;
// BASIS is 6 so that "~N" fits within the 8-character name for N below 10; longer numbers make
// aliasText shorten BASIS.
constexpr size_t BASIS_WIDTH = 6;

// Characters a DOS name may hold besides the dot that separates the extension.
bool isUsable(unsigned char c) {
  // Bytes above 127 pass; blanks and control characters do not.
  return c > ' ' && !isRefusedNameCharacter(c) && c != '.' && c != '*' && c != '?' && c != '\\' &&
         c != '/';
}

bool isUsablePart(std::string_view part, size_t width) {
  return !part.empty() && part.size() <= width && std::all_of(part.begin(), part.end(), [](char c) {
    return isUsable(static_cast<unsigned char>(c));
  });
}

// The first `width` usable characters of `text`, upper-cased.
std::string usablePrefix(std::string_view text, size_t width) {
  std::string out;
  // Unusable characters are skipped rather than ending the prefix, so dots inside the stem simply
  // vanish.
  for (char c : text) {
    if (out.size() == width) break;
    if (isUsable(static_cast<unsigned char>(c))) out += upperCased(c);
  }
  return out;
}

struct AliasParts {
  std::string basis;      // 1 to 6 characters
  std::string extension;  // 0 to 3 characters
};

// BASIS from the part before the last dot, EXT from the part after it.
AliasParts aliasParts(std::string_view hostName) {
  // Example: "archive.tar.gz" splits at the last dot into stem "archive.tar" and tail "gz", giving
  // BASIS "ARCHIV" (dot dropped, six kept) and EXT "GZ".
  const size_t dot = hostName.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? hostName : hostName.substr(0, dot);
  const std::string_view tail =
      dot == std::string_view::npos ? std::string_view() : hostName.substr(dot + 1);
  AliasParts parts{usablePrefix(stem, BASIS_WIDTH), usablePrefix(tail, EXTENSION_WIDTH)};
  // A stem with no usable character, as in ".bashrc", gives BASIS "_", so ".bashrc" becomes
  // "_~1.BAS".
  if (parts.basis.empty()) parts.basis.push_back('_');
  return parts;
}

// BASIS~N.EXT, BASIS shortened so that the name part stays within 8 characters.
std::string aliasText(const AliasParts& parts, int number) {
  std::string tail(1, '~');
  tail += std::to_string(number);
  // Example: "~1" leaves room for 6, giving "REPORT~1"; "~10" leaves 5, giving "REPOR~10"; room is
  // 0 once the tail itself reaches 8.
  const size_t room = tail.size() < NAME_WIDTH ? NAME_WIDTH - tail.size() : 0;
  std::string alias = parts.basis.substr(0, room);
  alias += tail;
  if (!parts.extension.empty()) alias.append(1, '.').append(parts.extension);
  return alias;
}

// Name and extension in the blank-padded 11-character form of a DOS directory entry, a `*`
// turned into `?` up to the end of its part.
std::array<char, NAME_WIDTH + EXTENSION_WIDTH> paddedForm(std::string_view name) {
  std::array<char, NAME_WIDTH + EXTENSION_WIDTH> form;
  form.fill(' ');
  auto fillPart = [&form](size_t start, size_t width, std::string_view text) {
    for (size_t i = 0; i < width && i < text.size(); ++i) {
      if (text[i] == '*') {
        std::fill(form.begin() + static_cast<std::ptrdiff_t>(start + i),
                  form.begin() + static_cast<std::ptrdiff_t>(start + width), '?');
        return;
      }
      form[start + i] = text[i];
    }
  };
  // A name without a dot leaves the extension blank, which is why "*" alone matches only names
  // without an extension.
  const size_t dot = name.find('.');
  fillPart(0, NAME_WIDTH, name.substr(0, dot));
  if (dot != std::string_view::npos) fillPart(NAME_WIDTH, EXTENSION_WIDTH, name.substr(dot + 1));
  return form;
}

}  // namespace

bool isRefusedNameCharacter(unsigned char c) {
  // 0 is already refused by c < ' '; the c != 0 test keeps it out of strchr, which would match the
  // string's terminating null.
  return c < ' ' || (c != 0 && std::strchr("\"+,:;<=>[]|", c) != nullptr);
}

bool isShortName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return isUsablePart(name, NAME_WIDTH);
  return isUsablePart(name.substr(0, dot), NAME_WIDTH) &&
         isUsablePart(name.substr(dot + 1), EXTENSION_WIDTH);
}

std::vector<std::string> dosNames(const std::vector<std::string>& hostNames) {
  // Indices are sorted rather than names so that result[i] stays aligned with hostNames[i].
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&hostNames](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });

  std::vector<std::string> names(hostNames.size());
  std::unordered_set<std::string> given;
  // The real 8.3 names first, so that no alias can take one of them.
  for (size_t i : order) {
    std::string upper = upperCased(hostNames[i]);
    // Example: "Readme.TXT" sorts before "readme.txt" ('R' is below 'r'), so it takes
    // "README.TXT"; the insert fails for the second, which stays empty for the alias pass and
    // becomes "README~1.TXT".
    if (isShortName(upper) && given.insert(upper).second) names[i] = std::move(upper);
  }
  std::unordered_map<std::string, int> nextNumber;  // per BASIS and EXT
  for (size_t i : order) {
    if (!names[i].empty()) continue;
    const AliasParts parts = aliasParts(hostNames[i]);
    // The counter is kept per BASIS and EXT, so N continues from the last number used for that
    // pair; the dot in the key keeps "AB" with "C" apart from "A" with "BC".
    int& number = nextNumber.try_emplace(parts.basis + "." + parts.extension, 1).first->second;
    std::string alias = aliasText(parts, number++);
    while (!given.insert(alias).second) alias = aliasText(parts, number++);
    names[i] = std::move(alias);
  }
  return names;
}

bool matchesPattern(std::string_view pattern, std::string_view dosName) {
  const auto wanted = paddedForm(pattern);
  const auto name = paddedForm(dosName);
  for (size_t i = 0; i < wanted.size(); ++i) {
    // A '?' in the pattern also matches the padding blank, so "A?" matches "A".
    if (wanted[i] != '?' && wanted[i] != name[i]) return false;
  }
  return true;
}

std::optional<DosDevice> dosDeviceName(std::string_view component) {
  using Kind = DosDevice::Kind;
  if (component == "CON") return DosDevice{Kind::console};
  if (component == "NUL") return DosDevice{Kind::nul};
  if (component == "PRN") return DosDevice{Kind::printer, 1};
  if (component == "AUX") return DosDevice{Kind::serial, 1};
  // Together with unit <= 3 or 4 this accepts only digits in range; "LPT0" and "COM5" stay
  // ordinary names.
  if (component.size() == 4 && component[3] >= '1') {
    const int unit = component[3] - '0';
    if (component.substr(0, 3) == "LPT" && unit <= 3) return DosDevice{Kind::printer, unit};
    if (component.substr(0, 3) == "COM" && unit <= 4) return DosDevice{Kind::serial, unit};
  }
  return std::nullopt;
}

}  // namespace kelvo
