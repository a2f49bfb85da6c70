// The records the runner keeps in its lists: call frames and labels.
#pragma once
#include "core/Memory.h"
#include "core/Variable.h"
#include "lexer/SourcePosition.h"

namespace zarn {

class Code;

// One active call of a script subroutine: its locals are in `slots`.
class CallFrame : public ListNode {
 public:
  ~CallFrame() override {
    for (i32 i = 0; i < slotCount; ++i) delete slots[i];
    memFree(slots);
  }
  // The subroutine whose call this is: its local names number the slots.
  const void* owner = nullptr;
  // The call's local variables by slot; null where the call has made none.
  // The parameters have the first slots. A kept frame keeps them, emptied.
  Variable** slots = nullptr;
  i32 slotCount = 0;
  // Number of open loops when the call began: the loops above it are the
  // call's own, the only ones its WEND, NEXT and EXITLOOP see; those it
  // leaves open (by RETURN, END SUB or a GOTO out of them) are retired when
  // it ends.
  i32 loopBase = 0;
  // For the VM: the code the call runs in and, while it waits for a call it
  // made, the pc it goes on at; its first register; the register of its
  // caller that receives its value.
  Code* code = nullptr;
  i32 pc = 0;
  u32 registerBase = 0;
  u32 returnRegister = 0;
  i16 line = 0;  // the line of the statement that waits for the call

  Variable* slot(i32 i) const { return (u32)i < (u32)slotCount ? slots[i] : nullptr; }
  // The variable of slot i, made empty when missing; null when memory runs
  // out.
  Variable* makeSlot(i32 i) {
    if (i >= slotCount && !growSlots(i + 1)) return nullptr;
    if (!slots[i]) slots[i] = new Variable(false);
    return slots[i];
  }

 private:
  bool growSlots(i32 count) {
    i32 room = slotCount * 2;
    if (room < count) room = count;
    Variable** grown = static_cast<Variable**>(memAlloc((size_t)room * sizeof(Variable*)));
    if (!grown) return false;
    for (i32 i = 0; i < room; ++i) grown[i] = i < slotCount ? slots[i] : nullptr;
    memFree(slots);
    slots = grown;
    slotCount = room;
    return true;
  }
};

// The frame the runner makes for main, the first of the call stack: it
// also holds the value main returns (`result`). A built-in body called while
// no built-in call runs (as the unit tests call them) finds its arguments,
// in order, in such a frame's `locals` and gives its value in `result`.
class OuterFrame : public CallFrame {
 public:
  ObjectList locals;
  Variable result;
};

// A label of a subroutine body; position is taken right after its colon.
class Label : public NamedObject {
 public:
  SourcePosition position;
};

}  // namespace zarn
