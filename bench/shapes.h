// The shapes of benchmark data: delimited text with CR LF line ends, the same bytes for the same
// seed on every platform (own generator). bench/gen_data writes them to files, pipeline_bench
// runs the record loop over them in memory.
// typical: 8 to 12 fields of 2 to 16 bytes, about 100 bytes a line, a fifth of the fields quoted
//   around a ",";
// narrow: 1 to 3 fields of 1 to 7 bytes, about 10 bytes a line;
// wide: 300 fields of 1 to 3 bytes;
// ragged: 1 to 60 fields of 0 to 12 bytes, and line 10 has 5,000 fields (about 20 KB);
// quoted: an export's lines of about 130 bytes, 10 fields: two quoted texts holding the
//   delimiter, 5 to 40 bytes between the quotes, and eight of 0 to 18 bytes; 60 % of the lines
//   end with a delimiter;
// wide-q: 300 fields of 0 to 6 bytes, a tenth of them quoted around a ",";
// ragged-q: 1 to 60 fields of 0 to 20 bytes, a tenth quoted around a ",", a fifth of the lines
//   ending with a delimiter; line 101 has 5,000 fields;
// mixed: each line of one of the shapes above, drawn at random;
// doubled: the quoted shape's lines as spreadsheets write them: half the texts hold a word in
//   doubled quotes ("a, ""b"" c"), and a tenth of the other fields end with a quote (12");
//   the quotes of most lines do not pair up at field edges.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace kelvo::bench {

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
  bool oneIn(int n) { return n != 0 && next() % n == 0; }
};

inline void appendLetters(std::string& out, Random& random, int count) {
  for (int i = 0; i < count; ++i) out += static_cast<char>('a' + random.next() % 26);
}

// A field of `size` letters, or of `size` letters quoted around a "," (size + 3 bytes).
inline void appendField(std::string& out, Random& random, int size, bool quoted) {
  if (!quoted) {
    appendLetters(out, random, size);
    return;
  }
  out += '"';
  appendLetters(out, random, size / 2);
  out += ',';
  appendLetters(out, random, size - size / 2);
  out += '"';
}

// A line of `fields` fields: `low` to `high` letters each, one in `quoteEvery` quoted (0:
// none), ended by a delimiter one time in `closeEvery` (0: never).
struct LineShape {
  int fields;
  int low;
  int high;
  int quoteEvery;
  int closeEvery;
};

inline void appendLine(std::string& out, Random& random, const LineShape& shape) {
  for (int i = 0; i < shape.fields; ++i) {
    if (i > 0) out += ',';
    const int size = random.between(shape.low, shape.high);  // drawn before the quoting
    appendField(out, random, size, random.oneIn(shape.quoteEvery));
  }
  if (random.oneIn(shape.closeEvery)) out += ',';
  out += "\r\n";
}

// Ten fields of an export: two quoted texts of 5 to 40 bytes between their quotes, eight plain
// ones of 0 to 18 bytes; 60 % of the lines end with a delimiter.
inline void appendExportLine(std::string& out, Random& random) {
  const int firstText = random.between(0, 9);
  const int secondText = (firstText + random.between(1, 9)) % 10;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) out += ',';
    const bool text = i == firstText || i == secondText;
    const int size = text ? random.between(4, 39) : random.between(0, 18);
    appendField(out, random, size, text);
  }
  if (random.next() % 10 < 6) out += ',';
  out += "\r\n";
}

// The export's lines with doubled quotes in their texts and quotes ending plain fields. The rules
// give such a line fields of their own (a doubled quote closes the text), and never fail on it.
inline void appendDoubledExportLine(std::string& out, Random& random) {
  const int firstText = random.between(0, 9);
  const int secondText = (firstText + random.between(1, 9)) % 10;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) out += ',';
    if (i == firstText || i == secondText) {
      out += '"';
      appendLetters(out, random, random.between(2, 12));
      out += ", ";
      if (random.oneIn(2)) {
        out += "\"\"";
        appendLetters(out, random, random.between(1, 8));
        out += "\"\" ";
      }
      appendLetters(out, random, random.between(2, 12));
      out += '"';
    } else {
      const int size = random.between(0, 18);
      appendLetters(out, random, size);
      if (size > 0 && random.oneIn(10)) out += '"';
    }
  }
  if (random.next() % 10 < 6) out += ',';
  out += "\r\n";
}

using ShapeWriter = void (*)(std::string& out, Random& random, uint64_t line);

inline void typical(std::string& out, Random& random, uint64_t /*line*/) {
  appendLine(out, random, {random.between(8, 12), 2, 16, 5, 0});
}
inline void narrow(std::string& out, Random& random, uint64_t /*line*/) {
  appendLine(out, random, {random.between(1, 3), 1, 7, 0, 0});
}
inline void wide(std::string& out, Random& random, uint64_t /*line*/) {
  appendLine(out, random, {300, 1, 3, 0, 0});
}
// A ragged line: 1 to 60 fields of `shape`, but line `longLine` has 5,000 of `longShape`. The
// long line keeps its fields short: the line, its working copy and the held field texts must fit
// the program's 64 KB string space together.
inline void appendRaggedLine(std::string& out, Random& random, uint64_t line, uint64_t longLine,
                             LineShape longShape, LineShape shape) {
  if (line != longLine) shape.fields = random.between(1, 60);
  appendLine(out, random, line == longLine ? longShape : shape);
}

inline void ragged(std::string& out, Random& random, uint64_t line) {
  appendRaggedLine(out, random, line, 10, {5000, 0, 6, 0, 0}, {0, 0, 12, 0, 0});
}
inline void quoted(std::string& out, Random& random, uint64_t /*line*/) {
  appendExportLine(out, random);
}
inline void wideQuoted(std::string& out, Random& random, uint64_t /*line*/) {
  appendLine(out, random, {300, 0, 6, 10, 0});
}
inline void raggedQuoted(std::string& out, Random& random, uint64_t line) {
  appendRaggedLine(out, random, line, 101, {5000, 0, 3, 10, 0}, {0, 0, 20, 10, 5});
}
inline void doubled(std::string& out, Random& random, uint64_t /*line*/) {
  appendDoubledExportLine(out, random);
}

struct Shape {
  const char* name;
  ShapeWriter write;
};

constexpr Shape MIXED_SHAPES[] = {
    {"typical", typical},       {"narrow", narrow}, {"wide", wide},
    {"ragged", ragged},         {"quoted", quoted}, {"wide-q", wideQuoted},
    {"ragged-q", raggedQuoted},
};

inline void mixed(std::string& out, Random& random, uint64_t line) {
  const Shape& shape = MIXED_SHAPES[random.next() % std::size(MIXED_SHAPES)];
  // The ragged shapes' one long line stays out of the mix.
  shape.write(out, random, line == 10 || line == 101 ? 0 : line);
}

constexpr Shape SHAPES[] = {
    {"typical", typical},       {"narrow", narrow}, {"wide", wide},
    {"ragged", ragged},         {"quoted", quoted}, {"wide-q", wideQuoted},
    {"ragged-q", raggedQuoted}, {"mixed", mixed},   {"doubled", doubled},
};

inline const Shape* findShape(const char* name) {
  for (const Shape& shape : SHAPES) {
    if (std::strcmp(shape.name, name) == 0) return &shape;
  }
  return nullptr;
}

// Appends whole lines of `shape` to `out` until it holds at least `bytes` bytes.
inline void appendShape(std::string& out, const Shape& shape, size_t bytes) {
  Random random;
  for (uint64_t line = 1; out.size() < bytes; ++line) shape.write(out, random, line);
}

}  // namespace kelvo::bench
