// Open WHILE and FOR loops, kept on the interpreter's loop stack.
#pragma once
#include "core/Variable.h"
#include "lexer/Lexer.h"
#include "lexer/SourcePosition.h"

namespace zarn {

struct TokenNote;

class LoopFrame : public ListNode {
 public:
  static constexpr u16 kFor = 0;
  static constexpr u16 kWhile = 1;
  static constexpr u16 kAny = 2;

  SourcePosition position;  // where the next turn starts reading
  // kFor or kWhile.
  u16 kind() const { return kind_; }

 protected:
  explicit LoopFrame(u16 kind) : kind_(kind) {}

 private:
  const u16 kind_;
};

// position: right after the WHILE keyword, where the condition starts.
class WhileFrame : public LoopFrame {
 public:
  WhileFrame() : LoopFrame(kWhile) {}
};

// position: the start of the line after the FOR statement.
//
// The counter is not owned: it is a local, a global or a member. The frame
// watches it, and when the variable is deleted (its call ended, or an
// assignment to its parent replaced the members) the pointer is cleared, so
// the frame can never reach a deleted Variable.
class ForFrame : public LoopFrame {
 public:
  ForFrame();
  ~ForFrame() override;

  // As good as new, for the next FOR.
  void reset();
  void setCounter(Variable* v);
  Variable* counter() const { return counter_; }

  Variable limit;
  Variable step;
  // The line end of the FOR statement, where `position` is, while the
  // reader's cacheGeneration is `generation` (null when unknown).
  Lexer::CachedToken* lineEnd = nullptr;
  u32 generation = 0;
  // With `lineEnd`: the first token of the line after it, once found, and
  // its note when it is a bare name.
  Lexer::CachedToken* bodyStart = nullptr;
  TokenNote* bodyStartNote = nullptr;

 private:
  static void counterDeleted(Variable* dying);
  Variable* counter_ = nullptr;
  ForFrame* olderLive_ = nullptr;  // every live ForFrame, for counterDeleted
  ForFrame* newerLive_ = nullptr;
  static ForFrame* newestLive_;
};

}  // namespace zarn
