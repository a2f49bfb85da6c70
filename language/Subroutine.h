// A subroutine of a script, recorded by the pre-scan from its SUB header.
#pragma once
#include "core/ListNode.h"
#include "lexer/SourcePosition.h"
#include "runner/CallFrame.h"

namespace zarn {

class Parameter : public NamedObject {};

class Subroutine : public NamedObject {
 public:
  SourcePosition bodyPosition;  // the start of the line after the header
  ObjectList parameters;        // Parameter, in declaration order
  ObjectList labels;            // Label, in the order of the body
  i16 parameterCount = 0;
  // CallFrame: frames of finished calls, their parameters in place, named
  // and empty, kept for the next calls (a recursion reuses them level by
  // level).
  ObjectList spareFrames;
};

}  // namespace zarn
