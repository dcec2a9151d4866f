#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/terminal/cp850_glyphs.h"

namespace kelvo {

namespace {

constexpr char ESC = 0x1B;
constexpr size_t LONGEST_SEQUENCE = 32;  // no key sends a longer one

// The PC scan codes of one key: alone, with Shift, with Ctrl, with Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

enum Modifier { PLAIN, SHIFT, CTRL, ALT };

constexpr ScanCodes FUNCTION_KEYS[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140}};

constexpr ScanCodes HOME{71, 71, 119, 151}, UP{72, 72, 141, 152}, PAGE_UP{73, 73, 132, 153},
    LEFT{75, 75, 115, 155}, RIGHT{77, 77, 116, 157}, END{79, 79, 117, 159}, DOWN{80, 80, 145, 160},
    PAGE_DOWN{81, 81, 118, 161}, INSERT{82, 82, 146, 162}, DELETE{83, 83, 147, 163};

// Alt+a to Alt+z on the PC: the scan codes of the letter keys.
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::string extendedKey(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

std::string keyWith(const ScanCodes& key, Modifier modifier) {
  const uint8_t scans[4] = {key.plain, key.shift, key.ctrl, key.alt};
  return extendedKey(scans[modifier]);
}

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); the PC knows one
// modifier per key, Alt before Ctrl before Shift.
Modifier modifierOf(int parameter, bool alt) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  if (alt || (bits & (2 | 8))) return ALT;
  if (bits & 4) return CTRL;
  if (bits & 1) return SHIFT;
  return PLAIN;
}

std::string altKey(char c) {
  if (c >= 'a' && c <= 'z') return extendedKey(LETTER_SCAN[c - 'a']);
  if (c >= 'A' && c <= 'Z') return extendedKey(LETTER_SCAN[c - 'A']);
  if (c >= '1' && c <= '9') return extendedKey(static_cast<uint8_t>(120 + (c - '1')));
  if (c == '0') return extendedKey(129);
  if (c == '-') return extendedKey(130);
  if (c == '=') return extendedKey(131);
  return {};
}

// One step of decoding: `used` bytes make `key` ("" when they are dropped); complete = false
// when the bytes so far may still become a longer sequence; overlong = true when they begin a
// sequence too long to be a key, whose rest is dropped as it comes.
struct Step {
  bool complete;
  size_t used;
  std::string key;
  bool overlong = false;
};

Step needMore() { return {false, 0, {}}; }
Step dropped(size_t used) { return {true, used, {}}; }
Step key(size_t used, std::string k) { return {true, used, std::move(k)}; }
Step overlong() { return {true, LONGEST_SEQUENCE, {}, true}; }

// Keys named by a final letter: cursor keys and F1-F4 (xterm, SS3 and CSI forms).
std::string letterKey(char final, Modifier modifier) {
  switch (final) {
    case 'A': return keyWith(UP, modifier);
    case 'B': return keyWith(DOWN, modifier);
    case 'C': return keyWith(RIGHT, modifier);
    case 'D': return keyWith(LEFT, modifier);
    case 'H': return keyWith(HOME, modifier);
    case 'F': return keyWith(END, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return keyWith(FUNCTION_KEYS[final - 'P'], modifier);
    default: return {};
  }
}

// Keys named by a number (VT220: ESC [ n ~). 25 to 34 are F13 to F20, which the Linux console
// and rxvt send for Shift+F3 to Shift+F10.
std::string numberedKey(int number, Modifier modifier) {
  switch (number) {
    case 1:
    case 7: return keyWith(HOME, modifier);
    case 2: return keyWith(INSERT, modifier);
    case 3: return keyWith(DELETE, modifier);
    case 4:
    case 8: return keyWith(END, modifier);
    case 5: return keyWith(PAGE_UP, modifier);
    case 6: return keyWith(PAGE_DOWN, modifier);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return keyWith(FUNCTION_KEYS[number - 11], modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return keyWith(FUNCTION_KEYS[number - 12], modifier);
    case 23:
    case 24: return keyWith(FUNCTION_KEYS[number - 13], modifier);
    case 25:
    case 26: return keyWith(FUNCTION_KEYS[number - 23], SHIFT);
    case 28:
    case 29: return keyWith(FUNCTION_KEYS[number - 24], SHIFT);
    case 31:
    case 32:
    case 33:
    case 34: return keyWith(FUNCTION_KEYS[number - 25], SHIFT);
    default: return {};
  }
}

// The numeric keypad in application mode (SS3 j to y, X, M).
std::string keypadKey(char final) {
  static constexpr std::string_view KEYPAD = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') return std::string(1, KEYPAD[final - 'j']);
  if (final == 'X') return "=";
  if (final == 'M') return "\r";
  return {};
}

// Parameters of a CSI sequence, when they are plain numbers separated by semicolons.
bool parseParameters(std::string_view text, std::vector<int>& out) {
  out.assign(1, 0);
  for (char c : text) {
    if (c == ';')
      out.push_back(0);
    else if (c >= '0' && c <= '9' && out.back() < 10000)
      out.back() = out.back() * 10 + (c - '0');
    else
      return false;
  }
  if (text.empty()) out.clear();
  return true;
}

std::string csiKey(std::string_view parameters, char final, bool alt) {
  std::vector<int> p;
  if (!parseParameters(parameters, p)) return {};         // private markers, sub-parameters
  if (final == 'Z' && p.empty()) return extendedKey(15);  // Shift+Tab
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (p.empty()) return {};
    int modifier = p.size() > 1 ? p[1] : final == '$' ? 2 : final == '^' ? 5 : final == '@' ? 6 : 1;
    return numberedKey(p[0], modifierOf(modifier, alt));
  }
  // ESC [ 1 ; m X is key X with modifier m; any other first number (a stray cursor position
  // report among them) is no key.
  if (p.size() > 2 || (!p.empty() && p[0] != 1)) return {};
  return letterKey(final, modifierOf(p.size() == 2 ? p[1] : 1, alt));
}

// ESC [ ... : parameters, intermediates, a final byte; the Linux console's ESC [ [ A to E;
// rxvt's '$' ending a shifted key.
Step parseCsi(std::string_view s, size_t start, bool alt, bool atEnd) {
  if (s.size() > start && s[start] == '[') {
    if (s.size() == start + 1) return atEnd ? dropped(s.size()) : needMore();
    char f = s[start + 1];
    if (f >= 'A' && f <= 'E')
      return key(start + 2, keyWith(FUNCTION_KEYS[f - 'A'], modifierOf(1, alt)));
    return dropped(start + 2);
  }
  // Only the first LONGEST_SEQUENCE bytes are looked at, so that whether a sequence is a key
  // never depends on how much of it has arrived.
  const size_t seen = std::min(s.size(), LONGEST_SEQUENCE);
  size_t j = start;
  while (j < seen && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
  size_t parametersEnd = j;
  if (j < seen && s[j] == '$' && j > start && s[start] >= '0' && s[start] <= '9') {
    return key(j + 1, csiKey(s.substr(start, j - start), '$', alt));
  }
  while (j < seen && s[j] >= 0x20 && s[j] <= 0x2F) ++j;
  if (j == LONGEST_SEQUENCE) return overlong();
  if (j >= s.size()) return atEnd ? dropped(j) : needMore();
  char final = s[j];
  // A control byte or a byte of 80h or more breaks the sequence: drop what came before it.
  if (final < 0x40 || final > 0x7E) return dropped(j);
  if (j != parametersEnd) return dropped(j + 1);  // intermediates: no key sends them
  return key(j + 1, csiKey(s.substr(start, j - start), final, alt));
}

// ESC O [modifier] X: cursor keys, F1-F4 and the keypad in application mode.
Step parseSs3(std::string_view s, size_t start, bool alt, bool atEnd) {
  size_t j = start;
  int modifier = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j < start + 2)
    modifier = modifier * 10 + (s[j++] - '0');
  if (j >= s.size()) return atEnd ? dropped(j) : needMore();
  char final = s[j];
  if (final < 0x40 || final > 0x7E) return dropped(j);
  std::string k = letterKey(final, modifierOf(modifier, alt));
  if (final >= 'a' && final <= 'd') {
    k = letterKey(static_cast<char>(final - 'a' + 'A'), alt ? ALT : CTRL);  // rxvt's Ctrl+arrows
  }
  if (k.empty() && modifier == 0 && !alt) k = keypadKey(final);
  return key(j + 1, std::move(k));
}

Step parseEscape(std::string_view s, bool atEnd) {
  if (s.size() == 1) return atEnd ? key(1, "\x1b") : needMore();
  char c = s[1];
  if (c == '[') return parseCsi(s, 2, false, atEnd);
  if (c == 'O') {
    if (s.size() == 2) return atEnd ? key(2, altKey('O')) : needMore();
    return parseSs3(s, 2, false, atEnd);
  }
  if (c == ESC) {
    // ESC ESC [ or ESC ESC O: a key with Alt (rxvt, screen); otherwise two Escapes.
    if (s.size() == 2) return atEnd ? key(1, "\x1b") : needMore();
    if (s[2] == '[') return parseCsi(s, 3, true, atEnd);
    if (s[2] == 'O' && s.size() > 3) return parseSs3(s, 3, true, atEnd);
    if (s[2] == 'O' && !atEnd) return needMore();
    return key(1, "\x1b");
  }
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u >= 0x7F) return key(1, "\x1b");  // Escape, then that byte as itself
  return key(2, altKey(c));                          // Alt+letter, Alt+digit, or dropped
}

size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Step parseUtf8(std::string_view s, bool atEnd) {
  size_t length = utf8Length(static_cast<unsigned char>(s[0]));
  if (length == 0) return dropped(1);
  char32_t codePoint = static_cast<unsigned char>(s[0]) & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return atEnd ? dropped(s.size()) : needMore();
    unsigned char u = static_cast<unsigned char>(s[i]);
    if ((u & 0xC0) != 0x80) return dropped(i);
    codePoint = (codePoint << 6) | (u & 0x3F);
  }
  int byte = cp850ByteFor(codePoint);
  return byte < 0 ? dropped(length) : key(length, std::string(1, static_cast<char>(byte)));
}

Step decodeOne(std::string_view s, bool atEnd) {
  unsigned char b = static_cast<unsigned char>(s[0]);
  if (b == ESC) return parseEscape(s, atEnd);
  if (b >= 0x80) return parseUtf8(s, atEnd);
  if (b == 0x7F) return key(1, "\b");            // Backspace
  if (b == 0x00) return key(1, extendedKey(3));  // Ctrl+Space, Ctrl+@
  return key(1, std::string(1, static_cast<char>(b)));
}

// The rest of an over-long sequence: its parameter and intermediate bytes, and the final byte
// that ends it; a control byte or a byte of 80h or more ends it too, and is a key of its own.
size_t skipOverlongRest(KeyDecoder& decoder, std::string_view s, size_t at) {
  while (at < s.size() && s[at] >= 0x20 && s[at] <= 0x3F) ++at;
  if (at < s.size()) {
    decoder.droppingOverlong = false;
    if (s[at] >= 0x40 && s[at] <= 0x7E) ++at;
  }
  return at;
}

void decodePending(KeyDecoder& decoder, bool atEnd) {
  size_t at = 0;
  std::string_view s = decoder.pending;
  while (at < s.size()) {
    if (decoder.droppingOverlong) {
      at = skipOverlongRest(decoder, s, at);
      continue;
    }
    Step step = decodeOne(s.substr(at), atEnd);
    if (!step.complete) break;
    if (!step.key.empty()) decoder.keys.push_back(std::move(step.key));
    decoder.droppingOverlong = step.overlong;
    at += step.used;
  }
  decoder.pending.erase(0, at);
  if (atEnd) decoder.droppingOverlong = false;
}

}  // namespace

void decodeKeyBytes(KeyDecoder& decoder, std::string_view bytes) {
  decoder.pending.append(bytes);
  decodePending(decoder, false);
}

bool keySequencePending(const KeyDecoder& decoder) {
  return !decoder.pending.empty() || decoder.droppingOverlong;
}

void expireKeySequence(KeyDecoder& decoder) { decodePending(decoder, true); }

std::string takeKey(KeyDecoder& decoder) {
  if (decoder.keys.empty()) return {};
  std::string k = std::move(decoder.keys.front());
  decoder.keys.pop_front();
  return k;
}

std::optional<CursorReport> findCursorReport(std::string_view bytes) {
  for (size_t begin = 0; begin + 1 < bytes.size(); ++begin) {
    if (bytes[begin] != ESC || bytes[begin + 1] != '[') continue;
    int numbers[2] = {0, 0};
    int index = 0;
    size_t j = begin + 2;
    bool digits = false;
    for (; j < bytes.size() && j < begin + 16; ++j) {
      char c = bytes[j];
      if (c >= '0' && c <= '9') {
        // Capped like the parameters of keys: no terminal has 10,000 rows.
        if (numbers[index] < 10000) numbers[index] = numbers[index] * 10 + (c - '0');
        digits = true;
      } else if (c == ';' && index == 0 && digits) {
        index = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (j < bytes.size() && bytes[j] == 'R' && index == 1 && digits) {
      return CursorReport{numbers[0], numbers[1], begin, j + 1};
    }
  }
  return std::nullopt;
}

}  // namespace kelvo
