// The records the runner keeps in its lists: call frames and labels.
#pragma once
#include "core/Variable.h"
#include "lexer/SourcePosition.h"

namespace zarn {

// One active call of a script subroutine: `locals` holds its parameters in
// order and then the variables its body creates. `result` receives the
// value the call gives back.
class CallFrame : public ListNode {
 public:
  CallFrame() : serial(++lastSerial) {}
  ObjectList locals;
  Variable result;
  // Number of open loops when the call began: loops the call leaves open
  // (by RETURN, END SUB or a GOTO out of them) are retired when it ends.
  i32 loopBase = 0;
  // The number of parameters at the head of `locals` (script subroutines).
  i16 parameterCount = 0;
  // Unique for every call: names remembered for one call (in the token
  // cache) are not used for another that reuses the frame or its memory.
  u64 serial;
  static u64 lastSerial;

  // Makes a used frame (out of every list) as good as a new one, for the
  // next call.
  void reset() {
    locals.clear();
    result.setEmpty();
    loopBase = 0;
    parameterCount = 0;
    serial = ++lastSerial;
  }
};

// A label of a subroutine body; position is taken right after its colon.
class Label : public NamedObject {
 public:
  SourcePosition position;
};

}  // namespace zarn
