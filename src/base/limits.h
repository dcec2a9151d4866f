// The program's fixed limits.
#pragma once

#include <cstdint>

namespace kelvo {

constexpr int MAX_FIELDS = 1000;         // field positions the tables start with; they grow past it
constexpr int MAX_LINE = 32766;          // bytes kept per line
constexpr int64_t STRING_SPACE = 65520;  // bytes shared by all texts held at one time

}  // namespace kelvo
