#include "language/Calls.h"

#include <new>

#include "core/Variable.h"
#include "language/ControlFlow.h"
#include "language/Expression.h"
#include "language/FlatExpression.h"
#include "language/Statements.h"
#include "language/Subroutine.h"
#include "language/Temporaries.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"
#include "runner/ScriptRunner.h"

namespace zarn {

namespace {

// A value that starts from another's.
bool startFrom(ExpressionValue& value, const ExpressionValue& from) {
  if (from.isInt) {
    value.setInt(from.i);
    return true;
  }
  const Variable* made = from.made();
  return !made || value.copy(*made);
}

// arguments -> [ expression { "," expression } [ "," ] ] ")"
//
// The arguments of a built-in stay unnamed and go when it returns, each a
// value of its own (read from the tokens, none is read in place: a later
// argument may run a call that changes any variable or drops the token
// cache). Only one that starts with "(" or a sign may begin with an empty
// operand "()", which gives the previous argument again: it starts from
// that one's value. `slots`: where the first tokens of the held arguments
// are in the token cache (-1: not there).
int readArguments(Interpreter& in, BuiltinCall& call, i32* slots) {
  Lexer& lx = in.reader();
  if (lx.nextToken() == TK_RPAREN) return 1;
  ExpressionValue beyond;  // each argument past the held ones, then copied to `more`
  for (;;) {
    lx.ungetToken();
    const TokenCode first = lx.code();
    const i32 k = call.count++;
    const bool held = k < BuiltinCall::kHeld;
    if (held) {
      new (&call.held[k]) BuiltinArgument();
      slots[k] = lx.tokenSlot();
    }
    ExpressionValue& value = held ? call.held[k].value : beyond;
    // Past the first beyond the held ones, `beyond` holds the previous one.
    if ((first == TK_LPAREN || (first & TK_SIGN)) && k > 0 && k <= BuiltinCall::kHeld &&
        !startFrom(value, call.held[k - 1].value))
      return outOfMemory(in);
    if (!EvalExpressionValue(in, value)) return 0;
    if (!held) {
      Variable* v = acquireTemp();
      if (!v) return outOfMemory(in);
      call.more->append(v);
      if (beyond.isInt)
        v->setInt(beyond.i);
      else if (const Variable* made = beyond.made())
        v->copyFrom(*made);
    }
    TokenCode c = lx.nextToken();
    if (c == TK_RPAREN) return 1;
    if (c != TK_COMMA) {
      reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
      return 0;
    }
    if (lx.nextToken() == TK_RPAREN) return 1;
  }
}

// The flat forms of the `count` arguments just read, whose first tokens are
// at `slots`, kept in `note` when they all have one.
void keepFlatArguments(Interpreter& in, i32 count, const i32* slots, TokenNote& note) {
  static_assert(FlatArguments::kMost <= BuiltinCall::kHeld, "flat arguments are held ones");
  Lexer& lx = in.reader();
  Lexer::CachedToken* close = lx.currentCached();
  TokenNote* const* notes = in.notes ? in.notes->table(lx.cacheGeneration()) : nullptr;
  if (!close || !notes || count > FlatArguments::kMost) return;
  for (i32 k = 0; k < count; ++k)
    if (slots[k] < 0 || !notes[slots[k]] || !notes[slots[k]]->flat || notes[slots[k]]->flat->calls) return;
  FlatArguments* kept = new FlatArguments();
  if (!kept) return;
  for (i32 k = 0; k < count; ++k) kept->forms[k] = notes[slots[k]]->flat;
  kept->count = count;
  kept->close = close;
  note.arguments = kept;
}

// The arguments, from their flat forms when the callee's note has them.
int collectArguments(Interpreter& in, BuiltinCall& call, TokenNote* note) {
  Lexer& lx = in.reader();
  if (note && note->arguments && in.callStack.count() > 0) {
    return EvalFlatArguments(in, *note->arguments, call);
  }
  i32 slots[BuiltinCall::kHeld];
  const u32 generation = lx.cacheGeneration();
  if (!readArguments(in, call, slots)) return 0;
  if (note && in.callStack.count() > 0 && generation == lx.cacheGeneration())
    keepFlatArguments(in, call.count, slots, *note);
  return 1;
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
// are all evaluated before their number is checked. From their flat forms
// when the callee's note has them.
int collectParameters(Interpreter& in, Subroutine& sub, CallFrame& frame, TokenNote* note) {
  Lexer& lx = in.reader();
  i32 n = 0;
  // One value for all the arguments: an empty operand "()" gives the
  // previous argument again.
  ExpressionValue argument;
  const auto pass = [&] {
    if (n >= sub.parameterCount) return;
    Variable& p = *frame.slots[n];
    if (argument.isInt)
      p.setInt(argument.i);
    else if (const Variable* made = argument.made())
      p.copyFrom(*made);
  };
  if (note && note->arguments && in.callStack.count() > 0) {
    const FlatArguments& flat = *note->arguments;
    for (; n < flat.count; ++n) {
      if (!EvalFlatArgument(in, *flat.forms[n], argument)) return 0;
      pass();
    }
    lx.takeCached(flat.close);
  } else if (lx.nextToken() != TK_RPAREN) {
    i32 slots[FlatArguments::kMost];
    const u32 generation = lx.cacheGeneration();
    for (;;) {
      lx.ungetToken();
      if (n < FlatArguments::kMost) slots[n] = lx.tokenSlot();
      if (!EvalExpressionValue(in, argument)) return 0;
      pass();
      ++n;
      TokenCode c = lx.nextToken();
      if (c == TK_RPAREN) break;
      if (c != TK_COMMA) {
        reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
        return 0;
      }
      if (lx.nextToken() == TK_RPAREN) break;
    }
    if (note && in.callStack.count() > 0 && generation == lx.cacheGeneration())
      keepFlatArguments(in, n, slots, *note);
  }
  if (n != sub.parameterCount) {
    reportErrorHere(in, ERR_WRONG_ARG_COUNT, sub.name().c_str());
    return 0;
  }
  return 1;
}

// `scratch`: the value is made where it goes, as from an empty result.
int callScriptSubroutine(Interpreter& in, Subroutine& sub, TokenNote* note, Variable& destination,
                         bool scratch) {
  Lexer& lx = in.reader();
  CallFrame* frame = takeFrame(sub);
  if (!frame) return outOfMemory(in);
  if (!collectParameters(in, sub, *frame, note)) {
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
  // Taking the header's line end is seeking to the body: the line is still
  // the header's until the first token of the body is read.
  if (sub.headerGeneration != generation) {
    Lexer::CachedToken* end = sub.headerEndSlot < 0 ? nullptr
                                                    : lx.cachedAt(sub.headerEndSlot, (i16)sub.bodyPosition.line);
    const bool fits = end && end->code == TK_EOL && (i32)end->resume == sub.bodyPosition.filePos &&
                      sub.bodyPosition.lineAdvancePending;
    sub.headerEnd = fits ? end : nullptr;
    sub.headerGeneration = generation;
  }
  if (sub.headerEnd && !lx.tokenHeldBack())
    lx.jumpToCached(sub.headerEnd, (i16)sub.bodyPosition.line);
  else
    lx.seek(sub.bodyPosition);
  const int ok = RunBody(in, sub);
  if (in.loopStack.count() > frame->loopBase) RetireLoops(in, frame->loopBase);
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

int callBuiltin(Interpreter& in, const BuiltinEntry& entry, TokenNote* note, Variable& destination,
                bool scratch) {
  // The held arguments are made as they come (collectArguments counts each
  // one as it begins).
  alignas(BuiltinArgument) unsigned char room[BuiltinCall::kHeld * sizeof(BuiltinArgument)];
  ObjectList more;
  BuiltinCall call{reinterpret_cast<BuiltinArgument*>(room), &more, 0, &destination};
  int ok = collectArguments(in, call, note);
  if (ok && entry.minArgs != -1 && (call.count < entry.minArgs || call.count > entry.maxArgs)) {
    reportErrorHere(in, ERR_WRONG_ARG_COUNT, entry.name);
    ok = 0;
  }
  // The value is made where it goes, as from an empty result; into a
  // variable of the script it goes once the body is done.
  LazyScoped<Variable, acquireTemp, releaseTemp> aside;
  if (ok && !scratch && !(call.result = aside.get())) ok = outOfMemory(in);
  if (ok) {
    call.result->setEmpty();
    BuiltinCall* outer = in.builtinCall;
    in.builtinCall = &call;
    ok = entry.body(in) != 0;
    in.builtinCall = outer;
    if (ok && !scratch) destination.copyFrom(*call.result);
  }
  for (i32 k = 0; k < call.count && k < BuiltinCall::kHeld; ++k) call.held[k].~BuiltinArgument();
  if (call.count > BuiltinCall::kHeld)
    while (ListNode* n = more.detachLast()) releaseTemp(static_cast<Variable*>(n));
  return ok;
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
  if (sub) return callScriptSubroutine(in, *sub, note, destination, scratch);
  if (!builtin) {
    reportErrorHere(in, ERR_SUB_NOT_FOUND, name);
    return 0;
  }
  return callBuiltin(in, *builtin, note, destination, scratch);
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
  SourcePosition end;
  if (lx.tell(end)) sub->headerEndSlot = end.filePos;
  if (!ExpectEndOfStatement(in)) return 0;
  lx.tell(sub->bodyPosition);
  return 1;
}

}  // namespace zarn
