// The line reader: turns the bytes of the input file into lines, one line per record.
// CR or CR LF ends a line (LF alone never does), the first 1Ah ends the input, 00h bytes are
// dropped, and a line keeps at most MAX_LINE bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/string_space.h"

namespace kelvo {

class ByteSource;

struct LineReader {
  ByteSource* source = nullptr;
  // The block read last; bytes pos..blockEnd-1 are not taken yet. blockEnd stops before a 1Ah.
  std::vector<char> block;
  size_t pos = 0;
  size_t blockEnd = 0;
  // The first 00h at or after the point last searched from, or blockEnd when there is none.
  size_t nulAt = 0;
  // The block in the buffer is the last one (the physical end or a 1Ah follows it): the end
  // state is on as soon as it is used up, and the file is not read again.
  bool lastBlock = false;
  // Holds the line when it crosses a block boundary or holds 00h bytes.
  std::string joined;
  // The line read last: a view into the block or into joined, valid until the next
  // inputAtEnd, readLine or closeInput.
  std::string_view currentLine;
  // The line that broke MAX_LINE held LF bytes: the file's lines very likely end with LF alone.
  bool longLineHeldLineFeed = false;
};

// Starts reading `source` from its beginning: empty buffer, end state off.
void openInput(LineReader& reader, ByteSource& source);

// True when the end of the input (the physical end or a 1Ah) comes before any further byte.
// Consumes nothing; may read the next block.
bool inputAtEnd(LineReader& reader);

// Reads the next line into reader.currentLine and returns it. The line must fit the string
// space beside what `space` holds (the settings and the held field texts; the line before no
// longer counts), else OUT_OF_STRING_SPACE. A line keeping more than MAX_LINE bytes fails with
// ILLEGAL_FUNCTION_CALL (and sets longLineHeldLineFeed when it held LF); at the end of the
// input the read fails with INPUT_PAST_END. Read errors of the source pass through.
std::string_view readLine(LineReader& reader, const StringSpace& space);

// Closes the source. No other operation on the reader follows.
void closeInput(LineReader& reader);

}  // namespace kelvo
