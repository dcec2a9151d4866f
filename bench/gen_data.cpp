// Benchmark data: writes delimited text of one shape (shapes.h) with CR LF line ends, about
// SIZE_MB megabytes, the same bytes for the same arguments.
//   gen_data SHAPE SIZE_MB FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shapes.h"

using namespace kelvo::bench;

int main(int argc, char** argv) {
  const Shape* shape = argc == 4 ? findShape(argv[1]) : nullptr;
  if (shape == nullptr) {
    std::fprintf(stderr, "usage: gen_data SHAPE SIZE_MB FILE\nshapes:");
    for (const Shape& known : SHAPES) std::fprintf(stderr, " %s", known.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  const uint64_t size = std::strtoull(argv[2], nullptr, 10) << 20;
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  Random random;
  std::string chunk;
  uint64_t written = 0;
  for (uint64_t line = 1; written < size; ++line) {
    shape->write(chunk, random, line);
    if (chunk.size() >= (1u << 20) || written + chunk.size() >= size) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
        std::perror(argv[3]);
        return 1;
      }
      written += chunk.size();
      chunk.clear();
    }
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
