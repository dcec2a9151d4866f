// Where the parts of a large input file lie, and one part's bytes as a source of their own, for
// reading the file in parts (parted_reading.h).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/file_system/byte_source.h"

namespace kelvo {

// Where the parts of the file lie, fixed when the run begins. Part n holds the lines that begin
// behind a sure line end (part_boundary.h) at or after n * partBytes, up to the first such line
// start at or after (n + 1) * partBytes; part 0 begins at 0. A part with no such line start in
// its own bytes is empty: its lines belong to the part before. The searches for line starts look
// only at the bytes the file had when the run began, the byte after each CR included (a CR LF
// ends a line at one place, a CR alone at another): every search for the same place then finds
// the same line start, however the file grows meanwhile. The part that no line start ends (the
// last, or one whose line runs past every later part's bytes) reads on to the physical end.
struct PartLayout {
  PartLayout(int64_t fileSize, int64_t partBytes)
      : partBytes(partBytes),
        partCount((fileSize + partBytes - 1) / partBytes),
        searchEnd(fileSize - 1) {}
  int64_t partBytes;
  int64_t partCount;
  int64_t searchEnd;  // a CR at or past here begins no part: the byte after it may still come
};

// The bytes of one part of the file. The end is searched for only when the reads reach the next
// part's bytes, so that a part's first records come at once even when its last line runs on for
// gigabytes. Before each read, placed ones of the searches included, the source asks `mayRead`,
// which can hold the thread or cut the part short (false): reads then give nothing, and what the
// part gave is not all of it. Reads `file` through readAt only, from any thread.
class PartSource final : public ByteSource {
 public:
  PartSource(ByteSource& file, const PartLayout& layout, std::function<bool()> mayRead)
      : file_(file), layout_(layout), mayRead_(std::move(mayRead)) {}

  // Makes the source part `part` of the layout, from its first byte. Searches for its start.
  void open(int64_t part);

  size_t read(char* buffer, size_t capacity) override;
  // The searches' reads, asked for like the others; nothing once the part is cut short.
  size_t readAt(char* buffer, size_t capacity, int64_t offset) override;
  // The file stays open for the other parts; the run closes it through the loop's reader.
  void close() override {}

  bool cutShort() const { return cut_; }
  // Where the part met the physical end of the file, or -1: a file grown since has more there.
  int64_t physicalEnd() const { return physicalEnd_; }

 private:
  bool mayGoOn();

  ByteSource& file_;
  const PartLayout& layout_;
  std::function<bool()> mayRead_;
  int64_t at_ = 0;
  int64_t end_ = 0;  // the part's end once found, else where the next part's bytes begin
  bool endFound_ = true;
  bool cut_ = false;
  int64_t physicalEnd_ = -1;
};

}  // namespace kelvo
