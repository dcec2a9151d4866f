// DOS file names over host names: which characters a name may hold, the 8.3 names and ~N
// aliases the entries of one directory go by, wildcard matching, and the DOS device names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// True for the characters a DOS name refuses outright (BAD_FILE_NAME in a typed name): control
// characters, the double quote and + , : ; < = > [ ] |.
bool isRefusedNameCharacter(unsigned char c);

// True when `name` is a valid 8.3 name exactly as written: 1 to 8 usable characters, optionally
// a dot and 1 to 3 more. Usable: not refused, not a blank, dot, wildcard or path separator.
bool isShortName(std::string_view name);

// The DOS names of the entries of one directory, given their host names (any order, no
// duplicates); result[i] is the name of hostNames[i]. A host name whose upper-cased form is a
// valid 8.3 name keeps it (of several that upper-case alike, the first in byte order does);
// every other entry gets an alias BASIS~N.EXT, N counting 1, 2, ... in ascending byte order of
// host names over the entries that share BASIS and EXT, skipping names already given.
// Costs O(n log n) for n entries.
std::vector<std::string> dosNames(const std::vector<std::string>& hostNames);

// True when the DOS name matches the pattern with the DOS rules: name (8) and extension (3)
// are matched separately; `?` matches any character or none at the end of a part; `*` matches
// the rest of its part, and anything after it in that part is ignored. "*" alone matches only
// names without an extension; "*.*" matches all.
bool matchesPattern(std::string_view pattern, std::string_view dosName);

// A DOS device named by the whole last component of a path.
struct DosDevice {
  enum class Kind { console, nul, printer, serial };
  Kind kind;
  int unit = 0;  // printer 1-3 (PRN is 1), serial 1-4 (AUX is 1); 0 otherwise
};

// The device named by `component` (CON, NUL, PRN, AUX, LPT1-3, COM1-4, in upper case), or
// std::nullopt; with an extension (LPT2.TXT) it is an ordinary name.
std::optional<DosDevice> dosDeviceName(std::string_view component);

}  // namespace kelvo
