// Benchmark data: writes one of four shapes of delimited text with CR LF line ends, about
// SIZE_MB megabytes, the same bytes for the same arguments (fixed seed, own generator).
//   gen_data typical|narrow|wide|ragged SIZE_MB FILE
// typical: 8 to 12 fields, about 100 bytes a line, a fifth of the fields quoted around a ",";
// narrow: 1 to 3 fields, about 12 bytes a line; wide: 300 fields of 1 to 3 bytes;
// ragged: 1 to 60 fields a line, and line 10 has 5,000 fields (about 20 KB).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// xorshift64*: fast and the same on every platform, unlike the library's distributions.
struct Random {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint32_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Du) >> 32);
  }
  int between(int low, int high) { return low + static_cast<int>(next() % (high - low + 1)); }
};

void appendLetters(std::string& out, Random& random, int count) {
  for (int i = 0; i < count; ++i) out += static_cast<char>('a' + random.next() % 26);
}

// One field of `low` to `high` letters; quoted around a "," one time in `quoteEvery` (0: never).
void appendField(std::string& out, Random& random, int low, int high, int quoteEvery) {
  const int size = random.between(low, high);
  if (quoteEvery != 0 && random.next() % quoteEvery == 0) {
    out += '"';
    appendLetters(out, random, size / 2);
    out += ',';
    appendLetters(out, random, size - size / 2);
    out += '"';
    return;
  }
  appendLetters(out, random, size);
}

void appendLine(std::string& out, Random& random, int fields, int low, int high, int quoteEvery) {
  for (int i = 0; i < fields; ++i) {
    if (i > 0) out += ',';
    appendField(out, random, low, high, quoteEvery);
  }
  out += "\r\n";
}

void appendShapeLine(std::string& out, Random& random, const std::string& shape, uint64_t line) {
  if (shape == "typical") {
    appendLine(out, random, random.between(8, 12), 2, 16, 5);
  } else if (shape == "narrow") {
    appendLine(out, random, random.between(1, 3), 1, 7, 0);
  } else if (shape == "wide") {
    appendLine(out, random, 300, 1, 3, 0);
  } else {
    // The long line keeps its fields short: the line, its working copy and the held field
    // texts must fit the program's 64 KB string space together.
    if (line == 10)
      appendLine(out, random, 5000, 0, 6, 0);
    else
      appendLine(out, random, random.between(1, 60), 0, 12, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string shape = argc == 4 ? argv[1] : "";
  if (shape != "typical" && shape != "narrow" && shape != "wide" && shape != "ragged") {
    std::fprintf(stderr, "usage: gen_data typical|narrow|wide|ragged SIZE_MB FILE\n");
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
    appendShapeLine(chunk, random, shape, line);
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
