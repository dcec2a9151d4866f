// The title line on row 1 of every screen the program draws.
#pragma once

#include <string_view>

namespace kelvo {

// The program's name, version and date at the left, the maker's notice at the right end, blanks
// between: 76 characters.
constexpr std::string_view bannerLine =
    "KELVO  Version 2.1  05-16-1994                          (C) KELVO developers";
static_assert(bannerLine.size() == 76);

}  // namespace kelvo
