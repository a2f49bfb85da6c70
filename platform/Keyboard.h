// Keys as a PC delivers them.
#pragma once
#include "core/Types.h"

namespace zarn {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether a key is waiting, without taking it (never blocks).
  virtual bool keyWaiting() = 0;
  // Takes one key without echo: a character code 1..255, or 0 for an extended
  // key whose scan code the next call returns. Enter is 13, Backspace 8.
  // Returns -1 once the input has ended (a pipe or file at its end).
  virtual int readKey() = 0;
  // Whether the input has ended and no key is left (never blocks): no key
  // will ever come, so a wait for one can stop at once.
  virtual bool inputEnded() = 0;
  // Whether the keys are typed by hand (a terminal, the PC's keyboard), not
  // read from a pipe or a file.
  virtual bool interactive() = 0;
  // Called before a child program starts: the child shares the input, so
  // whatever was read ahead and not yet taken as keys goes back to it (or
  // stays unread), and the child reads the line after the shell's.
  virtual void handOverInput() = 0;
};

}  // namespace zarn
