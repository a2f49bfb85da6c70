// What the VM keeps for one interpreter: the register stack of the running
// calls, the code of the reading being run, and the code of readings before
// it that suspended calls may still run in.
#pragma once
#include "core/Memory.h"
#include "core/Types.h"
#include "language/Code.h"
#include "language/Register.h"

namespace zarn {

class Machine : public HeapObject {
 public:
  ~Machine();

  // The code of the reading in progress, made when first needed; null when
  // memory runs out.
  Code* code();
  // The code of the reading in progress as it is (null when none is made).
  Code* current() const { return code_; }
  // The reading changed (the script was rewritten while it ran): its code
  // is set aside, and a new one is made for the new text.
  void retireCode();

  // Makes room for `count` registers from the start; false when memory runs
  // out. Register pointers are valid until the next call.
  bool reserve(u32 count) { return count <= room_ || grow(count); }
  Reg* registers() { return regs_; }

  // Calls of script subroutines now running.
  u32 depth = 0;
  // Some code was set aside (retireCode): code that runs may be old, and
  // every statement looks.
  bool rewritten = false;

 private:
  bool grow(u32 count);
  Reg* regs_ = nullptr;
  u32 room_ = 0;
  Code* code_ = nullptr;
  struct Retired {
    Code* code;
    Retired* next;
  };
  Retired* retired_ = nullptr;
};

}  // namespace zarn
