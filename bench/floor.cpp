// The floor: a line reader that does no work. Reads the file in 256 KiB blocks and calls
// memchr once per CR, counting them; prints the count. Nothing that reads the lines of a file
// can be much faster.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

constexpr size_t BLOCK_SIZE = 256 * 1024;

static char block[BLOCK_SIZE];

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  long long lines = 0;
  ssize_t got;
  while ((got = read(fd, block, BLOCK_SIZE)) > 0) {
    const char* at = block;
    const char* end = block + got;
    while ((at = static_cast<const char*>(std::memchr(at, '\r', end - at))) != nullptr) {
      ++lines;
      ++at;
    }
  }
  if (got < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%lld\n", lines);
  close(fd);
  return 0;
}
