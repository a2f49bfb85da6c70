#include "language/ControlFlow.h"

#include <cstring>

#include "core/Variable.h"
#include "language/Expression.h"
#include "language/FlatExpression.h"
#include "language/LoopFrame.h"
#include "language/References.h"
#include "language/Statements.h"
#include "language/Temporaries.h"
#include "language/TokenNotes.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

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
  limit.setEmpty();
  step.setEmpty();
  lineEnd = nullptr;
  generation = 0;
  bodyStart = nullptr;
  bodyStartNote = nullptr;
  position = SourcePosition();
}

void ForFrame::setCounter(Variable* v) {
  if (counter_) counter_->unwatch();
  counter_ = v;
  if (counter_) counter_->watch();
}

void ForFrame::counterDeleted(Variable* dying) {
  for (ForFrame* f = newestLive_; f; f = f->olderLive_)
    if (f->counter_ == dying) f->counter_ = nullptr;
}

namespace {

// The slot of the token after the current one (the first of a condition
// after its keyword), -1 when unknown.
i32 slotAfterCurrent(Lexer& lx) {
  const Lexer::CachedToken* t = lx.currentCached();
  const Lexer::CachedToken* after = t ? lx.cachedAfter(t) : nullptr;
  return after ? (i32)after->slot : -1;
}

// A condition and the rest of its statement: THEN or the end of the line
// when `then`, else the end of the line; then nothing more. The condition
// starts at slot or position `at` (-1 when unknown): when a run from there
// ended at a line end before, and its value is an integer all through, it
// is taken from the condition's note without reading its tokens.
int readCondition(Interpreter& in, ExpressionValue& value, i32 at, bool then) {
  Lexer& lx = in.reader();
  TokenNote* note = at >= 0 ? NoteOfSlot(in, at) : nullptr;
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  i32 known;
  if (note && note->lineEnd && frame && FlatIntegers(*frame, *note->flat, known)) {
    value.setInt(known);
    lx.takeCached(note->lineEnd);
    return 1;
  }
  const u32 generation = lx.cacheGeneration();
  if (!EvalExpressionValue(in, value)) return 0;
  if (then && lx.nextToken() != TK_THEN && !endsStatement(lx.code())) {
    reportErrorHere(in, ERR_EXPECTED, "THEN");
    return 0;
  }
  if (!ExpectEndOfStatement(in)) return 0;
  if (generation == lx.cacheGeneration() && note && note->flat && lx.code() == TK_EOL)
    note->lineEnd = lx.currentCached();
  return 1;
}

// Finished FOR frames, kept for the next FOR (an inner loop starts again at
// every turn of the outer one).
bool resetForFrame(ForFrame& f) {
  f.reset();
  return true;
}
RecordPool<ForFrame, 8, resetForFrame> gForFrames;

__attribute__((noinline)) void popLoop(Interpreter& in) {
  LoopFrame* f = static_cast<LoopFrame*>(in.loopStack.detachLast());
  if (f && f->kind() == LoopFrame::kFor)
    gForFrames.release(static_cast<ForFrame*>(f));
  else
    delete f;
}

__attribute__((noinline)) int skipLoopBody(Interpreter& in, u16 open, u16 close, const char* closeName) {
  if (!SkipBlock(in, open, close, 0)) {
    reportErrorHere(in, ERR_EXPECTED, closeName);
    return 0;
  }
  popLoop(in);
  return 1;
}

}  // namespace

void RetireLoops(Interpreter& in, i32 base) {
  while (in.loopStack.count() > base) popLoop(in);
}

namespace {

// A scan for the end of a block or branch gives the same result whenever it
// starts at the same position of one reading of the file: the token it ended
// at is noted there, by the kind of scan, when it is in the token cache (a
// failed scan is not noted, and runs again to report). Only a scan that
// starts with no token pushed back is noted.
struct ScanMemory {
  TokenNote* note = nullptr;
  Lexer::CachedToken* reached = nullptr;  // the token last read
  i16 line = 0;                           // and its line
  explicit ScanMemory(Interpreter& in) {
    Lexer& lx = in.reader();
    SourcePosition start;
    if (const Lexer::CachedToken* t = lx.currentCached())  // the reader is where it ends
      note = NoteOfSlot(in, (i32)t->resume);
    else if (!lx.tokenHeldBack() && lx.tell(start))
      note = NoteOfSlot(in, start.filePos);
  }
  // Goes to the noted end: true when there is one for `kind`; its token is
  // then the current one.
  bool recall(Interpreter& in, TokenCode kind) {
    if (!note || note->scanOpen != kind) return false;
    in.reader().jumpToCached(note->scanToken, note->scanLine);
    return true;
  }
  TokenCode next(Lexer& lx) {
    const TokenCode c = lx.nextToken();
    reached = lx.currentCached();
    line = lx.line();
    return c;
  }
  // `token`: the entry of the token to note instead, on the line of the one
  // reached.
  void keep(TokenCode kind, Lexer::CachedToken* token = nullptr) {
    if (!note || !(token || (token = reached))) return;
    note->scanToken = token;
    note->scanLine = line;
    note->scanOpen = kind;
  }
};

// The marker of the scan for the next branch of an IF block.
constexpr TokenCode kBranchScan = TK_ELSEIF;

}  // namespace

int SkipBlock(Interpreter& in, u16 open, u16 close, int closeAfterEnd) {
  Lexer& lx = in.reader();
  ScanMemory memory(in);
  if (memory.recall(in, open)) return 1;
  int depth = 1;
  while (depth > 0) {
    TokenCode c = memory.next(lx);
    if (c == TK_EOF) break;
    if (c == open) {
      ++depth;
    } else if (!closeAfterEnd && c == close) {
      --depth;
    } else if (c == TK_END) {
      TokenCode after = memory.next(lx);
      if (after == TK_SUB) break;
      if (closeAfterEnd && after == close) --depth;
    } else if (c == TK_COMMENT) {
      lx.skipLine();
    }
  }
  if (depth == 0) memory.keep(open);
  return depth == 0;
}

namespace {

// The innermost open loop of `kind` (or of any kind) that the running call
// opened, the loops inside it dropped; null when the call has none. The
// loops of its callers are not looked at: they stay as they are until their
// own calls go on. So the loops above a call's base are always the call's
// own, and retiring them by count when it ends is exact.
LoopFrame* FindLoop(Interpreter& in, u16 kind) {
  const CallFrame* call = static_cast<const CallFrame*>(in.callStack.last());
  const i32 base = call ? call->loopBase : 0;
  while (in.loopStack.count() > base) {
    LoopFrame* f = static_cast<LoopFrame*>(in.loopStack.last());
    if (kind == LoopFrame::kAny || f->kind() == kind) return f;
    popLoop(in);
  }
  return nullptr;
}

// Reads on to the next branch of an IF block at its own depth: ELSEIF or
// ELSE (then current), or END IF (IF current, its code returned); 0 when END
// SUB or the end of the file comes first. An END IF at the end of its line
// is noted by that line end, which is then current.
TokenCode nextBranch(Interpreter& in) {
  Lexer& lx = in.reader();
  ScanMemory memory(in);
  if (memory.recall(in, kBranchScan)) {
    const TokenCode c = lx.code();
    if (c == TK_EOL) return TK_IF;
    return c == TK_END ? lx.nextToken() : c;
  }
  for (;;) {
    TokenCode c = memory.next(lx);
    if (c == TK_EOF) return 0;
    if (c == TK_IF) {
      if (!SkipBlock(in, TK_IF, TK_IF, 1)) return 0;
    } else if (c == TK_ELSEIF || c == TK_ELSE) {
      memory.keep(kBranchScan);
      return c;
    } else if (c == TK_END) {
      TokenCode after = lx.nextToken();  // `memory.reached` stays END
      if (after == TK_SUB) return 0;
      if (after == TK_IF) {
        Lexer::CachedToken* end = lx.currentCached() ? lx.cachedAfter(lx.currentCached()) : nullptr;
        if (end && end->code == TK_EOL) {
          memory.keep(kBranchScan, end);
          lx.takeCached(end);
        } else {
          memory.keep(kBranchScan);
        }
        return TK_IF;
      }
    } else if (c == TK_COMMENT) {
      lx.skipLine();
    }
  }
}
}  // namespace

// IF expression [THEN]
int ExecIf(Interpreter& in) {
  // The conditions of an IF block are evaluated into one value, so an
  // ELSEIF's empty operand "()" sees the condition before it.
  ExpressionValue value;
  int ok = readCondition(in, value, slotAfterCurrent(in.reader()), true);
  if (!ok || IsTrue(value)) return ok;
  for (;;) {
    switch (nextBranch(in)) {
      case TK_ELSEIF:
        if (!readCondition(in, value, slotAfterCurrent(in.reader()), true)) return 0;
        if (IsTrue(value)) return 1;
        break;
      case TK_ELSE:
        return ExpectEndOfStatement(in);
      case TK_IF:
        return 1;  // END IF
      default:
        reportErrorHere(in, ERR_IF_WITHOUT_END_IF);
        return 0;
    }
  }
}

int SkipToEndIf(Interpreter& in) {
  if (!SkipBlock(in, TK_IF, TK_IF, 1)) {
    reportErrorHere(in, ERR_IF_WITHOUT_END_IF);
    return 0;
  }
  return 1;
}

namespace {
// The condition of a WHILE loop, read from where its frame points: the body
// runs when it holds, else the loop is passed over and its frame goes. The
// frame's position was saved in an earlier reading of the file when a call
// has reopened it since: one beyond the end of this reading has no note.
int whileTurn(Interpreter& in, const LoopFrame& frame) {
  ExpressionValue value;
  const i32 at = frame.position.filePos;
  if (!readCondition(in, value, (size_t)at < in.reader().slotCount() ? at : -1, false)) return 0;
  if (IsTrue(value)) return 1;
  return skipLoopBody(in, TK_WHILE, TK_WEND, "WEND");
}
}  // namespace

// WHILE expression
int ExecWhile(Interpreter& in) {
  WhileFrame* frame = new WhileFrame();
  if (!frame) return outOfMemory(in);
  in.loopStack.append(frame);
  in.reader().tell(frame->position);
  return whileTurn(in, *frame);
}

int ExecWend(Interpreter& in) {
  LoopFrame* frame = FindLoop(in, LoopFrame::kWhile);
  if (!frame) {
    reportErrorHere(in, ERR_WEND_WITHOUT_WHILE);
    return 0;
  }
  in.reader().seek(frame->position);
  return whileTurn(in, *frame);
}

namespace {
// The variables that hold a member counter named `name` (for g.a.n: g and
// g.a) go to `out`: their number, -1 when there are more than a hold takes,
// -2 after an error was reported.
int counterAncestors(Interpreter& in, const String& name, Variable** out) {
  int n = 0;
  String prefix;
  for (const char* dot = std::strchr(name.c_str(), '.'); dot; dot = std::strchr(dot + 1, '.')) {
    if (n == MemberHold::kMost) return -1;
    if (!prefix.assign(name.c_str(), (i32)(dot - name.c_str()))) {
      outOfMemory(in);
      return -2;
    }
    if (!ResolveVariable(in, prefix, out[n])) return -2;
    ++n;
  }
  return n;
}

// The start value, with the frame's counter resolved and "=" read.
//
// It is evaluated straight into the counter, so the counter already holds
// the first operand when the rest reads it (i = 10, FOR i = 1 + i counts
// from 2); reading the counter's own members into it is made safe by the
// counter being watched (Variable::copyFrom). The counter's ancestors are
// held meanwhile: a subroutine called in the expression may assign to one
// of them, which drops the counter (the frame forgets it at once, and the
// loop is passed over), but the variable goes only when the value is in it.
//
// Only a counter below more ancestors than a hold takes goes through a
// copy, which starts as the counter (an empty operand "()" keeps its value)
// and reaches it if it still exists.
int evalStart(Interpreter& in, ForFrame& frame, Variable* const* ancestors, int count) {
  if (count >= 0) {
    MemberHold hold;
    for (int i = 0; i < count; ++i) hold.hold(ancestors[i]);
    return EvalExpressionInPlace(in, *frame.counter());
  }
  LazyTemp holder;
  Variable* start = holder.get();
  if (!start) return outOfMemory(in);
  start->copyFrom(*frame.counter());
  if (!EvalExpression(in, *start, 1)) return 0;
  if (frame.counter()) frame.counter()->copyFrom(*start);
  return 1;
}

// A FOR statement from the note of its counter's name, when it ran before
// from an integer start to a limit with a flat form: with a counter found in
// this call, without members or attachment, and an integer limit, the frame
// is set up as the general route does, without reading the tokens; else
// false, with nothing changed that the general route does not do again (the
// counter has its start).
bool forFromNote(Interpreter& in, ForFrame& frame, TokenNote& note) {
  CallFrame* call = static_cast<CallFrame*>(in.callStack.last());
  Variable* counter = call ? NotedVariable(note, *call) : nullptr;
  if (!counter || counter->hasMembers() || counter->attachment()) return false;
  counter->setInt(note.forStart);
  i32 limit;
  if (!FlatIntegers(*call, *note.forLimit, limit)) return false;
  frame.setCounter(counter);
  frame.limit.setInt(limit);
  frame.step.setInt(1);
  Lexer& lx = in.reader();
  lx.takeCached(note.lineEnd);
  lx.tell(frame.position);
  frame.lineEnd = note.lineEnd;
  frame.generation = lx.cacheGeneration();
  return true;
}

// After a FOR statement read from its tokens, `name` its counter's: an
// integer start and a limit with a flat form noted in the name's note.
void noteFor(Interpreter& in, const Lexer::CachedToken* name, TokenNote& note) {
  Lexer& lx = in.reader();
  const Lexer::CachedToken* eq = lx.cachedAfter(name);
  const Lexer::CachedToken* start = eq && eq->code == TK_EQ ? lx.cachedAfter(eq) : nullptr;
  const Lexer::CachedToken* to = start && start->code == TK_INTEGER ? lx.cachedAfter(start) : nullptr;
  const Lexer::CachedToken* first = to && to->code == TK_TO ? lx.cachedAfter(to) : nullptr;
  TokenNote* limit = first ? NoteOfSlot(in, (i32)first->slot) : nullptr;
  if (!limit || !limit->flat) return;
  note.forStart = start->number;
  note.forLimit = limit->flat;
  note.lineEnd = lx.currentCached();
}

}  // namespace

// FOR name = expression TO expression
int ExecFor(Interpreter& in) {
  ForFrame* frame = gForFrames.acquire();
  if (!frame) return outOfMemory(in);
  in.loopStack.append(frame);
  Lexer& lx = in.reader();
  if (lx.nextToken() != TK_IDENTIFIER) {
    reportErrorHere(in, ERR_EXPECTED, "variable");
    return 0;
  }
  TokenNote* note = NameNote(in);
  if (!note || !note->forLimit || !forFromNote(in, *frame, *note)) {
    const Lexer::CachedToken* name = lx.currentCached();
    const u32 generation = lx.cacheGeneration();
    Variable* counter = nullptr;
    if (!(note ? ResolvePlainName(in, lx.text().c_str(), note, counter) : ResolveVariable(in, lx.text(), counter)))
      return 0;
    frame->setCounter(counter);
    Variable* ancestors[MemberHold::kMost];
    const int ancestorCount = counterAncestors(in, lx.text(), ancestors);
    if (ancestorCount == -2) return 0;
    if (lx.nextToken() != TK_EQ) {
      reportErrorHere(in, ERR_EXPECTED, "=");
      return 0;
    }
    if (!evalStart(in, *frame, ancestors, ancestorCount)) return 0;
    if (lx.nextToken() != TK_TO) {
      reportErrorHere(in, ERR_EXPECTED, "TO");
      return 0;
    }
    if (!EvalExpression(in, frame->limit, 1)) return 0;
    frame->step.setInt(1);
    if (!ExpectEndOfStatement(in)) return 0;
    lx.tell(frame->position);
    if (lx.code() == TK_EOL && generation == lx.cacheGeneration()) {
      frame->lineEnd = lx.currentCached();
      frame->generation = generation;
      if (note && name && frame->lineEnd) noteFor(in, name, *note);
    }
  }
  // A call in the limit may have deleted a member counter: the loop is then
  // passed over.
  if (frame->counter() && frame->counter()->asInt() <= frame->limit.asInt()) return 1;
  return skipLoopBody(in, TK_FOR, TK_NEXT, "NEXT");
}

// NEXT, with nothing after it.
//
// A counter that no longer exists (a member deleted by an assignment to its
// parent) ends the loop: execution goes on after this NEXT.
int ExecNext(Interpreter& in, TokenNote*& bodyNote) {
  // NEXT alone on its line: its line end is read only when reading goes on
  // after it (a loop that goes round reads from its start).
  Lexer& lx = in.reader();
  Lexer::CachedToken* t = lx.currentCached();
  Lexer::CachedToken* lineEnd = t ? lx.cachedAfter(t) : nullptr;
  if (lineEnd && lineEnd->code != TK_EOL) lineEnd = nullptr;
  if (!lineEnd && !ExpectEndOfStatement(in)) return 0;
  ForFrame* frame = static_cast<ForFrame*>(FindLoop(in, LoopFrame::kFor));
  if (!frame) {
    reportErrorHere(in, ERR_NEXT_WITHOUT_FOR);
    return 0;
  }
  Variable* counter = frame->counter();
  if (!counter) {
    if (lineEnd) lx.takeCached(lineEnd);
    popLoop(in);
    return 1;
  }
  counter->add(frame->step);
  const bool round = counter->asInt() <= frame->limit.asInt();
  if (frame->lineEnd && frame->generation == lx.cacheGeneration()) {
    // Going round, the first token of the body is read again: it is
    // pushed back as it would be read after the FOR line's end.
    const i16 line = (i16)frame->position.line;
    if (round && !frame->bodyStart && (frame->bodyStart = lx.cachedAfterLineEnd(frame->lineEnd, line)) &&
        frame->bodyStart->plain)
      frame->bodyStartNote = NoteOfSlot(in, (i32)frame->bodyStart->slot);
    if (round && frame->bodyStart) {
      lx.jumpToCached(frame->bodyStart, (i16)(line + 1));
      lx.ungetToken();
      bodyNote = frame->bodyStartNote;
      return 1;
    }
    lx.jumpToCached(frame->lineEnd, line);
  } else {
    lx.seek(frame->position);
  }
  if (round) return 1;
  return skipLoopBody(in, TK_FOR, TK_NEXT, "NEXT");
}

int ExecExitLoop(Interpreter& in) {
  Lexer& lx = in.reader();
  LoopFrame* frame = FindLoop(in, LoopFrame::kAny);
  if (!frame) {
    reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
    return 0;
  }
  u16 kind = frame->kind();
  if (!ExpectEndOfStatement(in)) return 0;
  if (kind == LoopFrame::kWhile) return skipLoopBody(in, TK_WHILE, TK_WEND, "WEND");
  return skipLoopBody(in, TK_FOR, TK_NEXT, "NEXT");
}

}  // namespace zarn
