// The byte classifier: turns bytes into bit masks, 64 bytes to a 64-bit word, one mask per kind
// of byte the reading and splitting rules look at. Bit i of word k stands for byte 64 * k + i.
// The line reader and the field splitter walk the set bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo {

// Where the masks of one classified stretch go, a word per 64 bytes each.
struct MaskWords {
  uint64_t* lineEnds;    // CR, 00h and 1Ah: the bytes at which the line reader has a rule to apply
  uint64_t* delimiters;  // the delimiter's first byte
  uint64_t* quotes;      // the double quote
};

// Classifies `words` whole 64-byte words of `data`. Returns true when a 00h or 1Ah is among them.
using ClassifyWords = bool (*)(const char* data, size_t words, char delimiter,
                               const MaskWords& out);

// The ways of classifying, one for each kind of processor (vector_target picks one at start).
// The plain one, a byte at a time, is the reference for the others.
bool classifyPlain(const char* data, size_t words, char delimiter, const MaskWords& out);
#if defined(__x86_64__)
bool classifySse2(const char* data, size_t words, char delimiter, const MaskWords& out);
bool classifyAvx2(const char* data, size_t words, char delimiter, const MaskWords& out);
bool classifyAvx512(const char* data, size_t words, char delimiter, const MaskWords& out);
#elif defined(__aarch64__)
bool classifyNeon(const char* data, size_t words, char delimiter, const MaskWords& out);
#endif

// Classifies data[0..size) into ceil(size / 64) words of each mask; bits at and past `size`
// are clear. Reads no byte outside data[0..size). Returns true when a 00h or 1Ah is among
// the bytes.
bool classifyBytes(const char* data, size_t size, char delimiter, const MaskWords& out);

// The masks of one stretch of bytes, with room for them.
struct ByteMasks {
  std::vector<uint64_t> lineEnds;
  std::vector<uint64_t> delimiters;
  std::vector<uint64_t> quotes;
};

// Words of lineEnds past the others, of any value: a search for the next line end may read that
// many words past the one that holds its stop.
constexpr size_t LINE_END_SLACK = 2;

// Classifies data[0..size) into `masks` (made larger when needed) as classifyBytes does, and
// keeps words 0 to size / 64 valid: so the bit of position `size` exists, clear, for a walker
// to read or a sentinel to set. lineEnds has LINE_END_SLACK words more.
bool classifyInto(ByteMasks& masks, const char* data, size_t size, char delimiter);

}  // namespace kelvo
