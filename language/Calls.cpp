#include "language/Calls.h"

#include "core/Variable.h"
#include "language/ControlFlow.h"
#include "language/Expression.h"
#include "language/Statements.h"
#include "language/Subroutine.h"
#include "language/Temporaries.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"
#include "runner/ScriptRunner.h"

namespace zarn {

namespace {

// The working record of one call, on the heap (recycled).
struct CallRecord : HeapObject {
  Variable argument;
  SourcePosition returnPosition;
  void reset() { argument.setEmpty(); }
};
RecordPool<CallRecord> gCallRecords;

// Frames of finished built-in calls, kept for the next calls.
RecordPool<CallFrame> gFrames;  // each in no list while kept

// arguments -> [ expression { "," expression } [ "," ] ] ")"
//
// The arguments of a built-in stay unnamed and go when it returns: they are
// recycled temporaries.
int collectArguments(Interpreter& in, CallRecord& call, CallFrame& frame) {
  Lexer& lx = in.reader();
  if (lx.nextToken() == TK_RPAREN) return 1;
  // Each argument is evaluated into a temporary of its own, which starts
  // empty; only one that starts with "(" or a sign may begin with an empty
  // operand "()", which gives the previous argument again: that one starts
  // from `call.argument`, a copy of the previous argument.
  const Variable* previous = nullptr;
  for (;;) {
    lx.ungetToken();
    const TokenCode first = lx.code();
    Variable* copy = acquireTemp();
    if (!copy) return outOfMemory(in);
    frame.locals.append(copy);
    if (first == TK_LPAREN || (first & TK_SIGN)) {
      if (previous) call.argument.copyFrom(*previous);
      if (!EvalExpression(in, call.argument, 1)) return 0;
      copy->copyFrom(call.argument);
    } else if (!EvalExpression(in, *copy, 1)) {
      return 0;
    }
    previous = copy;
    TokenCode c = lx.nextToken();
    if (c == TK_RPAREN) return 1;
    if (c != TK_COMMA) {
      reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
      return 0;
    }
    if (lx.nextToken() == TK_RPAREN) return 1;
  }
}

// A frame for a call of `sub`, its parameters in place; null when memory
// runs out.
CallFrame* takeFrame(Subroutine& sub) {
  if (sub.spareFrameCount > 0) return sub.spareFrames[--sub.spareFrameCount];
  CallFrame* frame = new CallFrame();
  if (!frame) return nullptr;
  frame->owner = &sub;
  for (i32 i = sub.parameterCount - 1; i >= 0; --i) {
    if (!frame->makeSlot(i)) {
      delete frame;
      return nullptr;
    }
  }
  return frame;
}

// `frame` (in no list) is done with: kept for the next call, its variables
// emptied.
void releaseFrame(Subroutine& sub, CallFrame* frame) {
  if (!kMemoryPooling || sub.spareFrameCount == Subroutine::kKeptFrames) {
    delete frame;
    return;
  }
  for (i32 i = 0; i < frame->slotCount; ++i)
    if (Variable* v = frame->slots[i]) v->setEmpty();
  // A value made where it went left `result` empty.
  if (frame->resultTarget == &frame->result)
    frame->result.setEmpty();
  else
    frame->resultTarget = &frame->result;
  frame->loopBase = 0;
  sub.spareFrames[sub.spareFrameCount++] = frame;
}

// The arguments of a script subroutine go straight to its parameters; they
// are all evaluated before their number is checked.
int collectParameters(Interpreter& in, Subroutine& sub, CallFrame& frame) {
  Lexer& lx = in.reader();
  i32 n = 0;
  if (lx.nextToken() != TK_RPAREN) {
    // One value for all the arguments: an empty operand "()" gives the
    // previous argument again.
    ExpressionValue argument;
    for (;;) {
      lx.ungetToken();
      if (!EvalExpressionValue(in, argument)) return 0;
      if (n < sub.parameterCount) {
        Variable& p = *frame.slots[n];
        if (argument.isInt)
          p.setInt(argument.i);
        else if (const Variable* made = argument.made())
          p.copyFrom(*made);
      }
      ++n;
      TokenCode c = lx.nextToken();
      if (c == TK_RPAREN) break;
      if (c != TK_COMMA) {
        reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
        return 0;
      }
      if (lx.nextToken() == TK_RPAREN) break;
    }
  }
  if (n != sub.parameterCount) {
    reportErrorHere(in, ERR_WRONG_ARG_COUNT, sub.name().c_str());
    return 0;
  }
  return 1;
}

// `scratch`: the value is made where it goes, as from an empty result.
int callScriptSubroutine(Interpreter& in, Subroutine& sub, Variable& destination, bool scratch) {
  Lexer& lx = in.reader();
  CallFrame* frame = takeFrame(sub);
  if (!frame) return outOfMemory(in);
  if (!collectParameters(in, sub, *frame)) {
    releaseFrame(sub, frame);
    return 0;
  }
  if (scratch) {
    destination.setEmpty();
    frame->resultTarget = &destination;
  }
  frame->loopBase = in.loopStack.count();
  frame->serial = ++CallFrame::lastSerial;
  in.callStack.append(frame);
  // The return position is taken right after the closing parenthesis. On
  // return the token after it is read from there and pushed back, so the
  // caller's next read delivers it, exactly as if it had been read before
  // the body ran and kept (it is the same text on the same line); while the
  // file is read as before, it is the token after the parenthesis in the
  // token cache.
  Lexer::CachedToken* close = lx.currentCached();
  const u32 generation = lx.cacheGeneration();
  if (close)
    frame->returnPosition = SourcePosition{(i32)close->resume, lx.line(), 0};
  else
    lx.tell(frame->returnPosition);
  lx.seek(sub.bodyPosition);
  const int ok = RunBody(in, sub);
  RetireLoops(in, frame->loopBase);
  if (!ok) return 0;
  Lexer::CachedToken* after = close && generation == lx.cacheGeneration() ? lx.cachedAfter(close) : nullptr;
  if (after) {
    lx.jumpToCached(after, (i16)frame->returnPosition.line);
  } else {
    lx.seek(frame->returnPosition);
    lx.dropPushBack();  // the body's last statement may have left one
    lx.nextToken();
  }
  lx.ungetToken();
  if (!scratch) destination.copyFrom(frame->result);
  in.callStack.detachLast();
  releaseFrame(sub, frame);
  return 1;
}

int callBuiltin(Interpreter& in, const BuiltinEntry& entry, CallFrame& frame) {
  i32 n = frame.locals.count();
  if (entry.minArgs != -1 && (n < entry.minArgs || n > entry.maxArgs)) {
    reportErrorHere(in, ERR_WRONG_ARG_COUNT, entry.name);
    return 0;
  }
  return entry.body(in) != 0;
}

}  // namespace

int CallSubroutine(Interpreter& in, const char* name, Variable& destination, TokenNote* note,
                   bool scratch) {
  Subroutine* sub;
  const BuiltinEntry* builtin;
  if (note && note->callee) {
    sub = note->calleeIsBuiltin ? nullptr : (Subroutine*)note->callee;
    builtin = note->calleeIsBuiltin ? (const BuiltinEntry*)note->callee : nullptr;
  } else {
    sub = findSubroutine(in, name);
    builtin = sub ? nullptr : in.findBuiltin(name);
    // Remembered only while the call stack exists: during the pre-scan the
    // subroutines are not all known yet.
    if (note && in.callStack.count() > 0 && (sub || builtin)) {
      note->callee = sub ? (const void*)sub : (const void*)builtin;
      note->calleeIsBuiltin = !sub;
    }
  }
  if (sub) return callScriptSubroutine(in, *sub, destination, scratch);
  if (!builtin) {
    reportErrorHere(in, ERR_SUB_NOT_FOUND, name);
    return 0;
  }
  CallRecord* call = gCallRecords.acquire();
  if (!call) return outOfMemory(in);
  int ok = 0;
  CallFrame* frame = gFrames.acquire();
  if (!frame) {
    outOfMemory(in);
  } else if (!collectArguments(in, *call, *frame)) {
    while (ListNode* n = frame->locals.detachLast()) releaseTemp(static_cast<Variable*>(n));
    gFrames.release(frame);
  } else {
    frame->loopBase = in.loopStack.count();
    if (scratch) {
      // The value is made where it goes, as from an empty result.
      destination.setEmpty();
      frame->resultTarget = &destination;
    }
    in.callStack.append(frame);
    ok = callBuiltin(in, *builtin, *frame);
    if (ok) {
      if (!scratch) destination.copyFrom(frame->result);
      CallFrame* done = static_cast<CallFrame*>(in.callStack.detachLast());
      while (ListNode* n = done->locals.detachLast()) releaseTemp(static_cast<Variable*>(n));
      gFrames.release(done);
    }
  }
  gCallRecords.release(call);
  return ok;
}

// header -> SUB name "(" [ name { [","] name } [","] ] ")"
int DeclareSubroutine(Interpreter& in) {
  Lexer& lx = in.reader();
  if (lx.nextToken() != TK_IDENTIFIER) {
    reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
    return 0;
  }
  Subroutine* sub = new Subroutine();
  if (!sub) return outOfMemory(in);
  in.subroutines.append(sub);
  if (!sub->setName(lx.text())) return outOfMemory(in);
  if (lx.nextToken() != TK_LPAREN) {
    reportErrorHere(in, ERR_EXPECTED, "(");
    return 0;
  }
  lx.nextToken();
  while (lx.code() == TK_IDENTIFIER) {
    if (!sub->addLocalName(lx.text().c_str())) return outOfMemory(in);
    if (lx.nextToken() == TK_COMMA) lx.nextToken();
  }
  sub->parameterCount = (i16)sub->localNames.count();
  if (lx.code() != TK_RPAREN) {
    reportErrorHere(in, ERR_EXPECTED, ")");
    return 0;
  }
  if (!ExpectEndOfStatement(in)) return 0;
  lx.tell(sub->bodyPosition);
  return 1;
}

}  // namespace zarn
