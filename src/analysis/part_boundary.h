// Where a part of the input file may begin, so that readers of separate parts make exactly the
// lines that one reader going through the whole file makes.
//
// A CR whose byte before it in the file (a dropped 00h included) is not LF always ends a line:
// inside a line, only a CR directly after an LF of that line is a character; at a line's start
// (the file's first byte, or after a line end) it ends an empty line. The line end takes an LF
// directly after the CR with it. So a line begins behind such a CR and its LF, and the reader
// makes the same lines from there whatever came before.
#pragma once

#include <cstdint>

namespace kelvo {

class ByteSource;

constexpr int64_t NO_PART_START = -1;

// The line start behind the first CR at a place in [from, to) whose byte before is not LF (the
// file's first byte has none), or NO_PART_START when there is none before `to` or the end.
// Reads `file` through readAt.
int64_t partStart(ByteSource& file, int64_t from, int64_t to);

}  // namespace kelvo
