#include "analysis/line_reader.h"

#include <cstring>

#include "base/limits.h"
#include "platform/file_system/byte_source.h"
#include "base/failure.h"

namespace kelvo {

namespace {

constexpr size_t BLOCK_SIZE = 256 * 1024;
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char NUL = '\0';
constexpr char END_OF_FILE = '\x1a';

// Position of the first `byte` in block[from..to), or `to` when there is none.
size_t findByte(const LineReader& r, char byte, size_t from, size_t to) {
  const char* data = r.block.data();
  const void* hit = std::memchr(data + from, byte, to - from);
  return hit == nullptr ? to : static_cast<size_t>(static_cast<const char*>(hit) - data);
}

// Makes sure a byte is there to take, reading the next block when the buffer is used up.
// False at the end of the input. A block is cut at its first 1Ah, and once the physical end or
// a 1Ah has been met the file is never read again.
bool haveByte(LineReader& r) {
  if (r.pos < r.blockEnd) return true;
  if (r.lastBlock) return false;
  const size_t got = r.source->read(r.block.data(), r.block.size());
  r.pos = 0;
  r.blockEnd = findByte(r, END_OF_FILE, 0, got);
  r.lastBlock = got == 0 || r.blockEnd < got;
  r.nulAt = findByte(r, NUL, 0, r.blockEnd);
  return r.blockEnd > 0;
}

// Whether block[from..to) holds a 00h. Lines are asked about in file order, so the search
// only ever moves forward through the block.
bool holdsNul(LineReader& r, size_t from, size_t to) {
  if (r.nulAt < from) r.nulAt = findByte(r, NUL, from, r.blockEnd);
  return r.nulAt < to;
}

// Appends block[from..to) to the joined line, leaving out 00h bytes.
void appendKept(LineReader& r, size_t from, size_t to) {
  while (from < to) {
    const size_t nul = findByte(r, NUL, from, to);
    r.joined.append(r.block.data() + from, nul - from);
    from = nul + 1;
    // A run of 00h (a sparse or zero-filled file) costs one step per byte, not one search per
    // byte: a 4 GiB file of 00h reads in 2 s instead of 30.
    while (from < to && r.block[from] == NUL) ++from;
  }
}

// How many bytes a line may keep beside what the string space holds, and the failure past
// that: a line longer than MAX_LINE fails with ILLEGAL_FUNCTION_CALL, unless the string space
// runs out at a shorter length (OUT_OF_STRING_SPACE).
struct LineLimit {
  int64_t bytes;
  FailureCode code;
};

LineLimit lineLimit(const StringSpace& space) {
  const int64_t room = roomLeft(space);
  return room < MAX_LINE ? LineLimit{room, OUT_OF_STRING_SPACE} : LineLimit{MAX_LINE, ILLEGAL_FUNCTION_CALL};
}

void checkKept(LineReader& r, std::string_view kept, LineLimit limit) {
  if (static_cast<int64_t>(kept.size()) <= limit.bytes) return;
  if (limit.code == ILLEGAL_FUNCTION_CALL) r.longLineHeldLineFeed = kept.find(LF) != kept.npos;
  raiseFailure(limit.code);
}

// The line has ended with the CR before `pos`: an LF directly after it belongs to the line
// end. When the CR closed the block, a line still in the block moves out before the next block
// is read over it.
void takeLineFeed(LineReader& r, std::string_view& line, bool inBlock) {
  if (inBlock && r.pos == r.blockEnd) {
    r.joined.assign(line);
    line = r.joined;
  }
  if (haveByte(r) && r.block[r.pos] == LF) ++r.pos;
}

}  // namespace

void openInput(LineReader& r, ByteSource& source) {
  r.source = &source;
  r.block.resize(BLOCK_SIZE);
  r.pos = 0;
  r.blockEnd = 0;
  r.nulAt = 0;
  r.lastBlock = false;
  r.currentLine = {};
}

bool inputAtEnd(LineReader& r) { return !haveByte(r); }

// Finds the line's CR with memchr over the block instead of taking byte by byte, and hands a
// line without 00h on as a view into the block (00h bytes are looked for once per block).
// Measured with pipeline_bench against a byte loop that collects every line: 2.2 times the
// bytes per second on typical CSV, 1.6 times on narrow lines, 1.8 times on wide ones.
std::string_view readLine(LineReader& r, const StringSpace& space) {
  if (!haveByte(r)) raiseFailure(INPUT_PAST_END);
  const LineLimit limit = lineLimit(space);
  bool joining = false;  // the line began in an earlier block and is being collected in joined
  char lastTaken = NUL;  // the byte of this line taken before block[start], when joining
  size_t start = r.pos;
  size_t scan = r.pos;
  r.joined.clear();
  for (;;) {
    const size_t cr = findByte(r, CR, scan, r.blockEnd);
    if (cr == r.blockEnd) {
      // No line end in this block: keep what it holds and go on in the next block.
      appendKept(r, start, cr);
      checkKept(r, r.joined, limit);
      lastTaken = r.block[cr - 1];
      joining = true;
      r.pos = cr;
      if (!haveByte(r)) break;  // a last line needs no line end
      start = scan = r.pos;
      continue;
    }
    const char before = cr > start ? r.block[cr - 1] : lastTaken;
    if (before == LF) {  // a CR directly after an LF of the same line is a character
      scan = cr + 1;
      continue;
    }
    const bool inBlock = !joining && !holdsNul(r, start, cr);
    std::string_view line(r.block.data() + start, cr - start);
    if (!inBlock) {
      appendKept(r, start, cr);
      line = r.joined;
    }
    checkKept(r, line, limit);
    r.pos = cr + 1;
    takeLineFeed(r, line, inBlock);
    return r.currentLine = line;
  }
  return r.currentLine = r.joined;
}

void closeInput(LineReader& r) { r.source->close(); }

}  // namespace kelvo
