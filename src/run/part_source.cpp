/*
 * Serves one part of the file as a byte source. open places the start through partStart, and read
 * hands out bytes up to an end that is searched for only once reading reaches the next part's
 * bytes. Every read first asks mayRead through mayGoOn.
 */
#include "run/part_source.h"

#include <algorithm>
#include <limits>

#include "analysis/part_boundary.h"

namespace kelvo {

namespace {

constexpr int64_t NO_END = std::numeric_limits<int64_t>::max();

}  // namespace

void PartSource::open(int64_t part) {
  cut_ = false;
  physicalEnd_ = -1;
  const int64_t from = part * layout_.partBytes;
  const int64_t begin =
      part == 0 ? 0 : partStart(*this, from, std::min(from + layout_.partBytes, layout_.searchEnd));
  const bool last = part + 1 == layout_.partCount;
  endFound_ = begin == NO_PART_START || last;
  at_ = begin == NO_PART_START ? 0 : begin;
  // Until found, end_ is where the next part's bytes begin: part 1 of 8-byte parts reads to 16,
  // then read searches for the real end from there.
  end_ = begin == NO_PART_START ? 0 : last ? NO_END : from + layout_.partBytes;
}

size_t PartSource::read(char* buffer, size_t capacity) {
  if (at_ >= end_ && !endFound_) {
    const int64_t end = partStart(*this, end_, layout_.searchEnd);
    end_ = end == NO_PART_START ? NO_END : end;
    endFound_ = true;
  }
  if (at_ >= end_ || !mayGoOn()) return 0;
  const auto wanted =
      static_cast<size_t>(std::min<int64_t>(end_ - at_, static_cast<int64_t>(capacity)));
  const size_t got = file_.readAt(buffer, wanted, at_);
  if (got == 0) physicalEnd_ = at_;
  at_ += static_cast<int64_t>(got);
  return got;
}

size_t PartSource::readAt(char* buffer, size_t capacity, int64_t offset) {
  return mayGoOn() ? file_.readAt(buffer, capacity, offset) : 0;
}

bool PartSource::mayGoOn() {
  if (!cut_ && !mayRead_()) cut_ = true;
  return !cut_;
}

}  // namespace kelvo
