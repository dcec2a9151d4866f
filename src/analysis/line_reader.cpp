#include "analysis/line_reader.h"

#include <bit>
#include <cstring>

#include "analysis/vector_target.h"
#include "base/failure.h"
#include "base/limits.h"
#include "platform/file_system/byte_source.h"

namespace kelvo {

namespace {

// A block's masks (three words per 64 bytes, 24 KiB) then fit the first-level data cache beside
// what the record loop works on, and the search for the next line end, on the path from one
// record to the next, finds them there. Blocks of 256 KiB took 8 to 14 % longer on typical and
// short lines; of 32 KiB, longer on wide ones (BENCHMARKS.md).
constexpr size_t BLOCK_SIZE = size_t{64} * 1024;
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char NUL = '\0';
constexpr char END_OF_FILE = '\x1a';

char delimiterByte(std::string_view delimiter) { return delimiter.empty() ? NUL : delimiter[0]; }

// Makes sure a byte is there to take, reading the next block when the buffer is used up. False
// at the end of the input.
bool haveByte(LineReader& r) { return r.pos < r.blockEnd || readBlock(r); }

// How many bytes a line may keep beside what the string space holds, and the failure past
// that: a line longer than MAX_LINE fails with ILLEGAL_FUNCTION_CALL, unless the string space
// runs out at a shorter length (OUT_OF_STRING_SPACE).
struct LineLimit {
  int64_t bytes;
  FailureCode code;
};

LineLimit lineLimit(const StringSpace& space) {
  const int64_t room = roomLeft(space);
  return room < MAX_LINE ? LineLimit{room, OUT_OF_STRING_SPACE}
                         : LineLimit{MAX_LINE, ILLEGAL_FUNCTION_CALL};
}

// A line that breaks MAX_LINE is judged for the LF advice on the bytes read when it broke it
// (its first MAX_LINE + 1 kept bytes), not on however much the block held beyond: the answer
// must not depend on where blocks fall, in a part or in the whole file.
void checkKept(LineReader& r, std::string_view kept, LineLimit limit) {
  if (static_cast<int64_t>(kept.size()) <= limit.bytes) return;
  if (limit.code == ILLEGAL_FUNCTION_CALL) {
    r.longLineHeldLineFeed = kept.substr(0, MAX_LINE + 1).find(LF) != std::string_view::npos;
  }
  raiseFailure(limit.code);
}

// Makes `line` (a view into the block, or joined) the current line, with its masks, and with
// field ends when it is cut from them: a line in the block whose CR follows an LF of the line
// (a character) is not.
std::string_view deliver(LineReader& r, std::string_view line, bool inBlock) {
  if (inBlock) {
    const auto begin = static_cast<size_t>(line.data() - r.block.data());
    classifiedInBlock(r, begin, begin + line.size());
    if (nextLineStop(r, begin) != begin + line.size()) r.classified.fieldEnds = nullptr;
    return line;
  }
  ByteMasks& masks = r.joinedMasks;
  const size_t size = r.joined.size();
  classifyInto(masks, r.joined.data(), size, delimiterByte(r.delimiter));
  r.classified = {r.joined.data(), masks.delimiters.data(), masks.quotes.data(), 0, size,
                  r.delimiter};
  r.classified.fieldEnds = findLineFieldEnds(masks, size, r.delimiter, r.joinedFieldEnds);
  return line;
}

// The line has ended with the CR at block[cr]: an LF directly after it belongs to the line end.
// A line still in the block moves out when the CR closes the block, before the next block is
// read over it.
std::string_view endLine(LineReader& r, std::string_view line, bool inBlock, size_t cr) {
  r.pos = cr + 1;
  if (r.pos < r.blockEnd) {
    if (r.block[r.pos] == LF) ++r.pos;
    return deliver(r, line, inBlock);
  }
  if (inBlock) r.joined.assign(line);
  if (haveByte(r) && r.block[r.pos] == LF) ++r.pos;
  return deliver(r, r.joined, false);
}

}  // namespace

void openInput(LineReader& r, ByteSource& source, std::string_view delimiter) {
  r.source = &source;
  r.delimiter = delimiter;
  r.block.resize(BLOCK_SIZE);
  r.pos = 0;
  r.blockEnd = 0;
  r.lastBlock = false;
  r.endOfFileMark = false;
  r.classified = {};
  r.blockFieldEnds = nullptr;
}

// A block is cut at its first 1Ah, and once the physical end or a 1Ah has been met the file is
// never read again. The bit of blockEnd is set in lineEnds as the searches' stop.
bool readBlock(LineReader& r) {
  if (r.lastBlock) return false;
  char* const data = r.block.data();
  const size_t got = r.source->read(data, r.block.size());
  r.pos = 0;
  r.blockEnd = got;
  // 00h and 1Ah are rare: only a block that holds one of them is searched for the 1Ah.
  if (classifyInto(r.masks, data, got, delimiterByte(r.delimiter))) {
    const void* endOfFile = std::memchr(data, END_OF_FILE, got);
    if (endOfFile != nullptr) {
      r.blockEnd = static_cast<size_t>(static_cast<const char*>(endOfFile) - data);
      r.endOfFileMark = true;
    }
  }
  r.lastBlock = got == 0 || r.blockEnd < got;
  r.masks.lineEnds[r.blockEnd / 64] |= uint64_t{1} << (r.blockEnd % 64);
  if (findsFieldEnds(r.delimiter)) {
    currentVectorTarget().findFieldEnds(r.masks, r.blockEnd / 64 + 1, r.fieldEnds);
    r.blockFieldEnds = &r.fieldEnds;
  }
  r.classified = {};  // the masks may have moved
  return r.blockEnd > 0;
}

// Walks the block's line-end mask (CR, 00h, 1Ah, and the block's end) instead of taking byte
// by byte. A line that ends in its block and holds no 00h is handed on as a view into the block
// with the block's masks; any other line is collected in joined.
std::string_view readAnyLine(LineReader& r, const StringSpace& space) {
  if (!haveByte(r)) raiseFailure(INPUT_PAST_END);
  const LineLimit limit = lineLimit(space);
  const char* const data = r.block.data();
  bool joining = false;      // part of the line is collected in joined already
  size_t lineBegin = r.pos;  // the line's first byte in this block
  char lastTaken = NUL;      // the byte of this line taken before block[lineBegin], when joining
  size_t keep = r.pos;       // the bytes from here on are not collected yet
  size_t at = r.pos;         // where the search for the next line end goes on
  r.joined.clear();
  for (;;) {
    const size_t stop = nextLineStop(r, at);
    if (stop < r.blockEnd && data[stop] == CR) {
      const char before = stop > lineBegin ? data[stop - 1] : lastTaken;
      if (before == LF) {  // a CR directly after an LF of the same line is a character
        at = stop + 1;
        continue;
      }
      std::string_view line(data + keep, stop - keep);
      if (joining) {
        r.joined.append(line);
        line = r.joined;
      }
      checkKept(r, line, limit);
      return endLine(r, line, !joining, stop);
    }
    r.joined.append(data + keep, stop - keep);
    joining = true;
    if (stop < r.blockEnd) {
      // 00h: dropped, but still the byte before whatever follows. A run of them (a sparse or
      // zero-filled file) is stepped over byte by byte, not one mask search per byte.
      at = stop + 1;
      while (at < r.blockEnd && data[at] == NUL) ++at;
      keep = at;
      continue;
    }
    // No line end in this block: keep what it holds and go on in the next block.
    checkKept(r, r.joined, limit);
    lastTaken = data[stop - 1];
    r.pos = stop;
    if (!haveByte(r)) return deliver(r, r.joined, false);  // a last line needs no line end
    lineBegin = keep = at = r.pos;
  }
}

void closeInput(LineReader& r) { r.source->close(); }

}  // namespace kelvo
