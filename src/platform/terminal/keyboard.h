// The keyboard queue. A key is a text: one character (an ordinary key) or two, 00h and the scan
// code (an extended key); the empty text means no key.
#pragma once

#include <string>

namespace kelvo {

class Keyboard {
 public:
  // `keysFixedByPolls`: see keysFixedByPolls().
  explicit Keyboard(bool keysFixedByPolls = false) : keysFixedByPolls_(keysFixedByPolls) {}
  virtual ~Keyboard() = default;
  // The oldest waiting key, or "" at once when none is waiting. Never waits. The record loop
  // calls it after every record, so with no key waiting it must cost next to nothing: a
  // keyboard may look for new keys only about once a millisecond while the calls keep coming,
  // so that a key typed is found within about a millisecond, not always by the next call.
  virtual std::string pollKey() = 0;
  // Waits for the next key; "" only when the input has ended for good (redirected input).
  virtual std::string waitKey() = 0;
  // False once no key can ever come (redirected input has ended): the record loop then stops
  // polling. Not virtual, so that asking costs the loop a load, not a call.
  bool keysMayCome() const { return keysMayCome_; }
  // True when all keys wait from the start and every poll takes the next one (redirected input,
  // a byte a key): which record meets which key is then fixed by the count of polls alone, so
  // every record must be followed by its poll while keys may come. A terminal's keys come in
  // their own time instead.
  bool keysFixedByPolls() const { return keysFixedByPolls_; }

 protected:
  void noMoreKeys() { keysMayCome_ = false; }

 private:
  bool keysMayCome_ = true;
  bool keysFixedByPolls_;
};

}  // namespace kelvo
