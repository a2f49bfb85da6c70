// A subroutine of a script, recorded by the pre-scan from its SUB header.
#pragma once
#include "core/ListNode.h"
#include "lexer/SourcePosition.h"
#include "runner/CallFrame.h"

namespace zarn {

class Code;

// A name its calls use for a local variable: the slot of that variable in
// every frame of a call of the subroutine (CallFrame::slots).
class LocalName : public NamedObject {
 public:
  i32 slot = 0;
};

class Subroutine : public NamedObject {
 public:
  SourcePosition bodyPosition;  // the start of the line after the header
  // LocalName, by slot: the parameters in declaration order, then the other
  // locals in the order the compiler first met them.
  ObjectList localNames;
  // A name at the next slot; null when memory runs out.
  LocalName* addLocalName(const char* name) {
    LocalName* local = new LocalName();
    if (!local || !local->setName(name)) {
      delete local;
      return nullptr;
    }
    local->slot = localNames.count();
    return localNames.append(local) ? local : nullptr;
  }
  ObjectList labels;  // Label, in the order of the body
  i16 parameterCount = 0;
  // The subroutine the script runner starts (its first call has no
  // parameters).
  bool isMain = false;
  // Registers a call needs: the most any code compiled for the body uses.
  i16 registerCount = 2;
  // The pc of the body's entry in `bodyCode`, kept for the next call while
  // that is the code of the reading in progress.
  Code* bodyCode = nullptr;
  i32 bodyPc = 0;
  ~Subroutine() override {
    while (spareFrameCount > 0) delete spareFrames[--spareFrameCount];
  }
  // Frames of finished calls, their variables in place and empty, kept for
  // the next calls (a recursion reuses them level by level).
  static constexpr i32 kKeptFrames = 64;
  CallFrame* spareFrames[kKeptFrames];
  i32 spareFrameCount = 0;
};

}  // namespace zarn
