// The line reader: turns the bytes of the input file into lines, one line per record.
// CR or CR LF ends a line (LF alone never does), the first 1Ah ends the input, 00h bytes are
// dropped, and a line keeps at most MAX_LINE bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/byte_classifier.h"
#include "analysis/classified_text.h"
#include "analysis/field_ends.h"
#include "analysis/string_space.h"
#include "base/limits.h"

namespace kelvo {

class ByteSource;

struct LineReader {
  ByteSource* source = nullptr;
  // The delimiter the masks mark the first byte of, for the field splitter.
  std::string delimiter;
  // The block read last; bytes pos..blockEnd-1 are not taken yet. blockEnd stops before a 1Ah.
  std::vector<char> block;
  // The block's masks. lineEnds also has the bit of blockEnd set, so that every search for the
  // next line end stops at the end of the block without a bounds check of its own.
  ByteMasks masks;
  // The block's field ends, when its lines are cut from them (findsFieldEnds).
  FieldEnds fieldEnds;
  const FieldEnds* blockFieldEnds = nullptr;
  size_t pos = 0;
  size_t blockEnd = 0;
  // The block in the buffer is the last one (the physical end or a 1Ah follows it): the end
  // state is on as soon as it is used up, and the file is not read again.
  bool lastBlock = false;
  // A 1Ah has ended the input (not the physical end).
  bool endOfFileMark = false;
  // Holds the line when it crosses a block boundary or holds 00h bytes, with its own masks.
  std::string joined;
  ByteMasks joinedMasks;
  FieldEnds joinedFieldEnds;
  // The line read last, with its masks (currentLine, classifiedLine).
  ClassifiedText classified;
  // The line that broke MAX_LINE held LF bytes among its first MAX_LINE + 1 kept bytes: the file's
  // lines very likely end with LF alone.
  bool longLineHeldLineFeed = false;
};

// Starts reading `source` from its beginning: empty buffer, end state off. The lines come
// classified for `delimiter` (see classifiedLine).
void openInput(LineReader& reader, ByteSource& source, std::string_view delimiter = {});

// Reads and classifies the next block, the one in the buffer being used up. False at the end of
// the input: the physical end, or a 1Ah met before. Read errors of the source pass through.
bool readBlock(LineReader& reader);

// True when the end of the input (the physical end or a 1Ah) comes before any further byte.
// Consumes nothing; may read the next block.
inline bool inputAtEnd(LineReader& reader) {
  return reader.pos >= reader.blockEnd && !readBlock(reader);
}

// Reads the next line (currentLine) and returns it. The line must fit the string
// space beside what `space` holds (the settings and the held field texts; the line before no
// longer counts), else OUT_OF_STRING_SPACE. A line keeping more than MAX_LINE bytes fails with
// ILLEGAL_FUNCTION_CALL (and sets longLineHeldLineFeed when its first MAX_LINE + 1 kept bytes
// held LF); at the end of the input the read fails with INPUT_PAST_END. Read errors of the source
// pass through.
std::string_view readAnyLine(LineReader& reader, const StringSpace& space);

// The place of the next CR, 00h or 1Ah in the block at or after `at` (at most blockEnd), or
// blockEnd: the bit of blockEnd is set, so the search needs no bound of its own.
inline size_t nextLineStop(const LineReader& reader, size_t at) {
  const uint64_t* const lineEnds = reader.masks.lineEnds.data();
  size_t word = at / 64;
  // The first set bit of three words, chosen with no branch: a loop over the words mispredicted
  // its exit for about every other line of 130 bytes, since how many words a line crosses
  // varies. countr_zero gives 64 for a word without a set bit, which shifted down by 6 is 1; the
  // choice is written as arithmetic and the sum (192 when no word has a bit) tested once, since
  // GCC made plainer forms branches again, each on one word. Words past the one of blockEnd
  // are read (LINE_END_SLACK) but never chosen.
  const auto first =
      static_cast<size_t>(std::countr_zero(lineEnds[word] & (~uint64_t{0} << (at % 64))));
  const auto second = static_cast<size_t>(std::countr_zero(lineEnds[word + 1]));
  const auto third = static_cast<size_t>(std::countr_zero(lineEnds[word + 2]));
  const size_t pastFirst = first >> 6;
  const size_t pastSecond = pastFirst & (second >> 6);
  const size_t within = first + (second & (0 - pastFirst)) + (third & (0 - pastSecond));
  if (within < 192) [[likely]] {
    return 64 * word + within;
  }
  word += 3;
  uint64_t bits = lineEnds[word];
  while (bits == 0) bits = lineEnds[++word];
  return 64 * word + static_cast<unsigned>(std::countr_zero(bits));
}

// Makes block[begin..end) the classified line, its line end the first bit of the block's lineEnds
// from `begin` on. Only its place changes from one line of the block to the next, unless a line
// of joined came between.
inline void classifiedInBlock(LineReader& reader, size_t begin, size_t end) {
  ClassifiedText& line = reader.classified;
  if (line.bytes != reader.block.data()) {
    line = {reader.block.data(), reader.masks.delimiters.data(), reader.masks.quotes.data(), 0, 0,
            reader.delimiter};
  }
  line.begin = begin;
  line.end = end;
  line.fieldEnds = reader.blockFieldEnds;
}

// Whether the line from `begin` to the block's next line stop, `stop`, is the commonest one: it
// ends in its block at a CR that follows no LF of the line, with the byte after the CR in the
// block too, holds no 00h and keeps at most MAX_LINE bytes.
inline bool endsPlainlyInBlock(const LineReader& reader, size_t begin, size_t stop) {
  const char* const data = reader.block.data();
  return stop + 1 < reader.blockEnd && data[stop] == '\r' &&
         (stop == begin || data[stop - 1] != '\n') && stop - begin <= size_t{MAX_LINE};
}

// Where the line after one that ends plainly at `stop` begins: after its CR or CR LF.
inline size_t plainLineAfter(const LineReader& reader, size_t stop) {
  return reader.block[stop + 1] == '\n' ? stop + 2 : stop + 1;
}

// readAnyLine, with the commonest line (endsPlainlyInBlock) taken inline when it fits.
inline std::string_view readLine(LineReader& reader, const StringSpace& space) {
  const size_t begin = reader.pos;
  if (begin < reader.blockEnd) {
    const size_t stop = nextLineStop(reader, begin);
    if (endsPlainlyInBlock(reader, begin, stop) &&
        static_cast<int64_t>(stop - begin) <= roomLeft(space)) {
      reader.pos = plainLineAfter(reader, stop);
      classifiedInBlock(reader, begin, stop);
      return {reader.block.data() + begin, stop - begin};
    }
  }
  return readAnyLine(reader, space);
}

// The line read last with its masks, for splitRecord: valid until the next inputAtEnd, readLine
// or closeInput.
inline const ClassifiedText& classifiedLine(const LineReader& reader) { return reader.classified; }

// The line read last, a view into the block or into joined; as long-lived as classifiedLine.
inline std::string_view currentLine(const LineReader& reader) { return reader.classified.text(); }

// Closes the source. No other operation on the reader follows.
void closeInput(LineReader& reader);

}  // namespace kelvo
