// The keyboard queue. A key is a text: one character (an ordinary key) or two, 00h and the scan
// code (an extended key); the empty text means no key.
#pragma once

#include <string>

namespace kelvo {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The oldest waiting key, or "" at once when none is waiting. Never waits. The record loop
  // calls it after every record, so with no key waiting it must cost next to nothing: a
  // keyboard may look for new keys less often while the calls keep coming (about once a
  // millisecond), but a key typed is still noticed after the record in progress.
  virtual std::string pollKey() = 0;
  // Waits for the next key; "" only when the input has ended for good (redirected input).
  virtual std::string waitKey() = 0;
};

}  // namespace kelvo
