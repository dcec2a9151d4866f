// The floor: a line reader that does no work. Reads the file in 256 KiB blocks and calls
// memchr once per CR, counting them; prints the count. Nothing that reads the lines of a file
// can be much faster. With THREADS, each of that many threads reads its own slice of the file
// (placed reads): the floor of a reader that uses every processor.
//   floor FILE [THREADS]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t BLOCK_SIZE = 256 * 1024;

// The CRs of bytes [from, to) of the open file; -1 on a read error.
long long countLines(int fd, off_t from, off_t to) {
  std::vector<char> block(BLOCK_SIZE);
  long long lines = 0;
  while (from < to) {
    const auto wanted = static_cast<size_t>(std::min<off_t>(to - from, BLOCK_SIZE));
    const ssize_t got = pread(fd, block.data(), wanted, from);
    if (got < 0) return -1;
    if (got == 0) break;
    from += got;
    const char* at = block.data();
    const char* const end = at + got;
    while ((at = static_cast<const char*>(std::memchr(at, '\r', end - at))) != nullptr) {
      ++lines;
      ++at;
    }
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc == 3 ? std::atoi(argv[2]) : 1;
  if ((argc != 2 && argc != 3) || threads < 1) {
    std::fprintf(stderr, "usage: floor FILE [THREADS]\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  std::vector<long long> lines(static_cast<size_t>(threads));
  std::vector<std::thread> readers;
  for (int i = 0; i < threads; ++i) {
    readers.emplace_back([&, i] {
      lines[i] =
          countLines(fd, size / threads * i, i + 1 == threads ? size : size / threads * (i + 1));
    });
  }
  long long total = 0;
  for (int i = 0; i < threads; ++i) {
    readers[i].join();
    if (lines[i] < 0) {
      std::perror(argv[1]);
      return 1;
    }
    total += lines[i];
  }
  std::printf("%lld\n", total);
  close(fd);
  return 0;
}
