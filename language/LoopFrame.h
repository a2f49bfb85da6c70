// Open WHILE and FOR loops, kept on the interpreter's loop stack. A loop
// belongs to the call that opened it: WEND, NEXT and EXITLOOP see only the
// loops above their call's base (CallFrame::loopBase), and the loops a call
// leaves open are retired when it ends.
#pragma once
#include "core/Variable.h"
#include "lexer/SourcePosition.h"

namespace zarn {

class Code;
class Interpreter;
class Machine;

class LoopFrame : public ListNode {
 public:
  static constexpr u16 kFor = 0;
  static constexpr u16 kWhile = 1;
  static constexpr u16 kAny = 2;

  // Where the next turn starts: the reading position (a WHILE's condition
  // right after its keyword, a FOR's body at the start of the line after
  // it), and its pc in `code` (code made for an earlier text of the script
  // is found again by the position).
  SourcePosition position;
  Code* code = nullptr;
  i32 pc = 0;
  // kFor or kWhile.
  u16 kind() const { return kind_; }

 protected:
  explicit LoopFrame(u16 kind) : kind_(kind) {}

 private:
  const u16 kind_;
};

class WhileFrame : public LoopFrame {
 public:
  WhileFrame() : LoopFrame(kWhile) {}
};

// The counter is not owned: it is a local, a global or a member. The frame
// watches it, and when the variable is deleted (an assignment to its parent
// replaced the members) the pointer is cleared, so the frame can never reach
// a deleted Variable; so is the register its start value is computed in.
class ForFrame : public LoopFrame {
 public:
  ForFrame();
  ~ForFrame() override;

  // As good as new, for the next FOR.
  void reset();
  void setCounter(Variable* v);
  Variable* counter() const { return counter_; }
  // While the start value is computed, register `index` of `machine`
  // aliases the counter.
  void beginAlias(Machine* machine, u32 index) {
    aliasMachine_ = machine;
    aliasIndex_ = index;
  }
  void endAlias();

  Variable limit;
  Variable step;
  i32 record = 0;  // the loop record of the FOR in `code`

 private:
  static void counterDeleted(Variable* dying);
  Variable* counter_ = nullptr;
  Machine* aliasMachine_ = nullptr;
  u32 aliasIndex_ = 0;
  ForFrame* olderLive_ = nullptr;  // every live ForFrame, for counterDeleted
  ForFrame* newerLive_ = nullptr;
  static ForFrame* newestLive_;
};

// The innermost open loop of `kind` (or of any kind) that the running call
// opened, the loops of the other kind inside it dropped; null when the call
// has none.
LoopFrame* FindLoop(Interpreter& in, u16 kind);
// Removes the innermost loop frame.
void PopLoop(Interpreter& in);
// Removes the loop frames above `base` (loops a finished call left open).
void RetireLoops(Interpreter& in, i32 base);
// A FOR frame, new or kept from an earlier loop; null when memory runs out.
ForFrame* AcquireForFrame();

}  // namespace zarn
