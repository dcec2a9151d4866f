// An input file held in memory that can grow while it is read, for the tests and fuzz target of
// reading in parts: its last bytes are written later (grow()). Its placed size stays the size it
// had when opened, as the host's does, and placed reads may come from any thread; it counts the
// placed reads other threads make and the reads that met the end. The thread that opened it can
// be held back at its reads until some condition holds, so that the others get ahead.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

#include "platform/file_system/byte_source.h"

namespace kelvo {

class GrowingFile final : public ByteSource {
 public:
  // The file reads `bytes` in place, they must outlive it; the last `later` of them come with
  // grow().
  explicit GrowingFile(std::string_view bytes, size_t later = 0)
      : bytes_(bytes), size_(bytes.size() - std::min(later, bytes.size())), placedSize_(size_) {}

  void grow() { size_ = bytes_.size(); }

  size_t read(char* buffer, size_t capacity) override {
    const size_t got = copyFrom(buffer, capacity, at_);
    at_ += got;
    return got;
  }
  void close() override { closed = true; }
  int64_t placedSize() const override { return placedSize_; }
  size_t readAt(char* buffer, size_t capacity, int64_t offset) override {
    if (std::this_thread::get_id() != opener_) {
      ++othersReads;
    } else if (holdOpener) {
      for (int waits = 0; !holdOpener() && waits < 10'000; ++waits)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return copyFrom(buffer, capacity, static_cast<size_t>(offset));
  }

  // The opener's placed reads wait until it holds (10 s at most), when set.
  std::function<bool()> holdOpener;
  bool closed = false;
  std::atomic<int64_t> othersReads = 0;  // placed reads of threads other than the opener's
  std::atomic<int64_t> endMet = 0;       // reads that found the physical end

 private:
  size_t copyFrom(char* buffer, size_t capacity, size_t offset) {
    const size_t size = size_;
    const size_t at = std::min(offset, size);
    const size_t got = std::min(capacity, size - at);
    std::copy_n(bytes_.data() + at, got, buffer);
    if (got == 0) ++endMet;
    return got;
  }

  std::string_view bytes_;
  std::atomic<size_t> size_;
  const int64_t placedSize_;
  size_t at_ = 0;
  const std::thread::id opener_ = std::this_thread::get_id();
};

}  // namespace kelvo
