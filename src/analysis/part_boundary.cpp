#include "analysis/part_boundary.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_system/byte_source.h"

namespace kelvo {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr size_t FIRST_READ = 256;
constexpr size_t LAST_READ = size_t{1024} * 1024;

}  // namespace

int64_t partStart(ByteSource& file, int64_t from, int64_t to) {
  // A line end is most often near: the first reads are short, and they grow to a size that
  // makes a far one (a file of 00h bytes, say) cheap to reach.
  std::vector<char> buffer(FIRST_READ);
  // The first read starts one byte early, so that the byte before `from` is in it.
  int64_t at = from > 0 ? from - 1 : 0;
  size_t index = from > 0 ? 1 : 0;
  char before = CR;  // the byte before data[0]; the file's first byte has none
  while (at < to) {
    const auto wanted =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), to - at));
    const char* const data = buffer.data();
    const size_t got = file.readAt(buffer.data(), wanted, at);
    if (got == 0) return NO_PART_START;
    for (;;) {
      const void* found = index < got ? std::memchr(data + index, CR, got - index) : nullptr;
      if (found == nullptr) break;
      const auto cr = static_cast<size_t>(static_cast<const char*>(found) - data);
      if ((cr > 0 ? data[cr - 1] : before) != LF) {
        const int64_t behind = at + static_cast<int64_t>(cr) + 1;
        char next = '\0';
        if (cr + 1 < got) {
          next = data[cr + 1];
        } else if (file.readAt(&next, 1, behind) == 0) {
          next = '\0';
        }
        return next == LF ? behind + 1 : behind;
      }
      index = cr + 1;
    }
    before = data[got - 1];
    at += static_cast<int64_t>(got);
    index = 0;
    if (buffer.size() < LAST_READ) buffer.resize(4 * buffer.size());
  }
  return NO_PART_START;
}

}  // namespace kelvo
