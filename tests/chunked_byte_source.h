// An input file held in memory, handed out in chunks of a chosen size (or of sizes drawn from a
// seeded generator), so that tests can put block boundaries anywhere.
#pragma once

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "platform/file_system/byte_source.h"

namespace kelvo {

class ChunkedByteSource : public ByteSource {
 public:
  // chunk 0: every read hands out a size between 1 and the reader's capacity, drawn from `seed`.
  ChunkedByteSource(std::string data, size_t chunk, unsigned seed = 1)
      : data_(std::move(data)), chunk_(chunk), random_(seed) {}

  size_t read(char* buffer, size_t capacity) override {
    size_t size = std::min(capacity, data_.size() - handedOut);
    if (chunk_ != 0) {
      size = std::min(size, chunk_);
    } else if (size > 0) {
      size = std::uniform_int_distribution<size_t>(1, size)(random_);
    }
    std::memcpy(buffer, data_.data() + handedOut, size);
    handedOut += size;
    return size;
  }
  void close() override { closed = true; }

  size_t handedOut = 0;
  bool closed = false;

 private:
  std::string data_;
  size_t chunk_;
  std::mt19937 random_;
};

}  // namespace kelvo
