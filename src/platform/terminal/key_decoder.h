// The key decoder: turns the bytes a terminal sends for key presses into the PC keyboard's keys.
// A pure state machine: bytes in, keys out, and a timeout (decided by the caller) that settles
// a sequence left unfinished, such as a lone ESC.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// A key is a text of one character (an ordinary key) or two, 00h and the PC scan code (an
// extended key), as the keyboard queue gives them.
struct KeyDecoder {
  std::string pending;            // bytes of a sequence or UTF-8 character not yet complete
  std::deque<std::string> keys;   // decoded keys, oldest first
  bool droppingOverlong = false;  // the rest of an over-long sequence is still to be dropped
};

// Decodes bytes typed at the terminal; complete keys go to the back of `keys`. The escape
// sequences of xterm, VT220, the Linux console, rxvt, tmux and screen become the PC's extended
// keys (F1-F12, cursor block, with Shift, Ctrl and Alt); ESC and a letter or digit is that Alt
// key; UTF-8 characters become their code page 850 byte; Backspace (7Fh) gives 8 and Ctrl+Space
// gives 0,3 as on the PC. Unknown or broken sequences are dropped whole, never passed on as keys;
// so is a sequence not ended within 32 bytes, however long it runs. The keys are the same however
// the bytes are cut into calls.
void decodeKeyBytes(KeyDecoder& decoder, std::string_view bytes);

// True while bytes wait for the rest of their sequence, or the rest of an over-long sequence is
// still to come.
bool keySequencePending(const KeyDecoder& decoder);

// Nothing more arrived in time: a lone ESC is the Escape key (27), ESC O is Alt+O, and any other
// unfinished sequence or character is dropped.
void expireKeySequence(KeyDecoder& decoder);

// Takes the oldest decoded key, or "" when there is none.
std::string takeKey(KeyDecoder& decoder);

// A cursor position report (ESC [ row ; column R) found in `bytes`, with the bytes it occupies.
// Only the start of the run looks for one: elsewhere ESC [ 1 ; 2 R is the key Shift+F3.
struct CursorReport {
  int row = 0;
  int column = 0;
  size_t begin = 0;
  size_t end = 0;
};
std::optional<CursorReport> findCursorReport(std::string_view bytes);

}  // namespace kelvo
