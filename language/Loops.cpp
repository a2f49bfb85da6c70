/*
 * Keeps the loop stack in step with the running call and protects FOR frames from counters that
 * are deleted under them. Each FOR frame is linked into one list from constructor to destructor,
 * and the variable deletion hook walks that list to clear dead counters. FindLoop and RetireLoops
 * drop frames through PopLoop, which hands FOR frames to a pool and deletes the others.
 */
#include "language/LoopFrame.h"

#include "language/Machine.h"
#include "language/Temporaries.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"

namespace zarn {

ForFrame* ForFrame::newestLive_ = nullptr;

ForFrame::ForFrame() : LoopFrame(kFor) {
  olderLive_ = newestLive_;
  if (newestLive_) newestLive_->newerLive_ = this;
  newestLive_ = this;
  Variable::deletionHook = &ForFrame::counterDeleted;
}

ForFrame::~ForFrame() {
  setCounter(nullptr);
  if (newerLive_)
    newerLive_->olderLive_ = olderLive_;
  else
    newestLive_ = olderLive_;
  if (olderLive_) olderLive_->newerLive_ = newerLive_;
}

void ForFrame::reset() {
  setCounter(nullptr);
  // Forgets the alias without releasing its register, so PopLoop calls endAlias before the frame
  // goes to the pool.
  aliasMachine_ = nullptr;
  limit.setEmpty();
  step.setEmpty();
  record = 0;
  code = nullptr;
  pc = 0;
  position = SourcePosition();
}

void ForFrame::setCounter(Variable* v) {
  if (counter_) counter_->unwatch();
  counter_ = v;
  if (counter_) counter_->watch();
}

void ForFrame::endAlias() {
  if (aliasMachine_) aliasMachine_->registers()[aliasIndex_].release();
  aliasMachine_ = nullptr;
}

void ForFrame::counterDeleted(Variable* dying) {
  for (ForFrame* f = newestLive_; f; f = f->olderLive_) {
    // The scan goes on after a match, because nested loops may count with the same variable.
    if (f->counter_ != dying) continue;
    f->counter_ = nullptr;
    if (f->aliasMachine_) {
      // The start value goes on into a register of its own, and nowhere.
      Reg& r = f->aliasMachine_->registers()[f->aliasIndex_];
      r.var = nullptr;
      r.alias = false;
      r.isInt = false;
    }
  }
}

namespace {

// Finished FOR frames, kept for the next FOR (an inner loop starts again at
// every turn of the outer one).
bool resetForFrame(ForFrame& f) {
  f.reset();
  return true;
}
RecordPool<ForFrame, 8, resetForFrame> gForFrames;

}  // namespace

ForFrame* AcquireForFrame() { return gForFrames.acquire(); }

void PopLoop(Interpreter& in) {
  LoopFrame* f = static_cast<LoopFrame*>(in.loopStack.detachLast());
  if (f && f->kind() == LoopFrame::kFor) {
    static_cast<ForFrame*>(f)->endAlias();
    gForFrames.release(static_cast<ForFrame*>(f));
  } else {
    delete f;
  }
}

void RetireLoops(Interpreter& in, i32 base) {
  while (in.loopStack.count() > base) PopLoop(in);
}

LoopFrame* FindLoop(Interpreter& in, u16 kind) {
  const CallFrame* call = static_cast<const CallFrame*>(in.callStack.last());
  const i32 base = call ? call->loopBase : 0;
  while (in.loopStack.count() > base) {
    LoopFrame* f = static_cast<LoopFrame*>(in.loopStack.last());
    if (kind == LoopFrame::kAny || f->kind() == kind) return f;
    // With a FOR open inside a WHILE, a search for kWhile pops the FOR and returns the WHILE;
    // without a match, every loop above base is popped.
    PopLoop(in);
  }
  return nullptr;
}

}  // namespace zarn
