// An input file held in memory, for tests, fuzz targets and benchmarks. Reads can be cut to
// chosen sizes or to sizes drawn from a seeded generator, so that block boundaries fall
// anywhere; uncut, every read hands out all the reader asks for. The bytes are read in place,
// so that a benchmark's large buffer is never copied whole. Placed reads (readAt) serve reading
// in parts.
#pragma once

#include <algorithm>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system/byte_source.h"

namespace kelvo {

class MemoryByteSource final : public ByteSource {
 public:
  // The source reads `bytes` in place: they must outlive it.
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}

  // Reads of at most `chunk` bytes.
  MemoryByteSource(std::string_view bytes, size_t chunk)
      : MemoryByteSource(bytes, std::vector<size_t>{chunk}) {}

  // Reads of at most the sizes of `chunks`, taken in turn and round again; a size of 0 hands
  // out all the reader asks for.
  MemoryByteSource(std::string_view bytes, std::vector<size_t> chunks)
      : bytes_(bytes), chunks_(std::move(chunks)) {}

  // Reads of sizes drawn between 1 and all the reader asks for, from a generator seeded with
  // `seed`.
  static MemoryByteSource withRandomChunks(std::string_view bytes, unsigned seed) {
    MemoryByteSource source(bytes);
    source.random_.emplace(seed);
    return source;
  }

  size_t read(char* buffer, size_t capacity) override {
    if (closed) readAfterClose = true;
    size_t size = std::min(capacity, bytes_.size() - handedOut);
    if (random_) {
      if (size > 0) size = std::uniform_int_distribution<size_t>(1, size)(*random_);
    } else if (!chunks_.empty()) {
      const size_t chunk = chunks_[turn_++ % chunks_.size()];
      if (chunk != 0) size = std::min(size, chunk);
    }
    std::copy_n(bytes_.data() + handedOut, size, buffer);
    handedOut += size;
    return size;
  }
  void close() override { closed = true; }

  // Placed reads hand out all they are asked for, from any thread.
  int64_t placedSize() const override { return static_cast<int64_t>(bytes_.size()); }
  size_t readAt(char* buffer, size_t capacity, int64_t offset) override {
    const auto at = std::min(static_cast<size_t>(offset), bytes_.size());
    const size_t size = std::min(capacity, bytes_.size() - at);
    std::copy_n(bytes_.data() + at, size, buffer);
    return size;
  }

  size_t handedOut = 0;
  bool closed = false;
  bool readAfterClose = false;

 private:
  std::string_view bytes_;
  std::vector<size_t> chunks_;
  size_t turn_ = 0;
  std::optional<std::mt19937> random_;
};

}  // namespace kelvo
