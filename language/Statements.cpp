#include "language/Statements.h"

#include "core/Variable.h"
#include "language/Calls.h"
#include "language/ControlFlow.h"
#include "language/Expression.h"
#include "language/FlatExpression.h"
#include "language/References.h"
#include "language/Subroutine.h"
#include "language/Temporaries.h"
#include "platform/PeriodicPoll.h"
#include "platform/Stack.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {

constexpr size_t kStackReserve = 2048;

// The working record of one running body; on the heap, so a recursion costs
// the machine stack only its pointer.
struct BodyRecord : HeapObject {
  Variable scratch;  // right sides and call values of this body; never cleared
  CallFrame* frame = nullptr;
  bool running = true;
  void reset() {
    scratch.setEmpty();
    frame = nullptr;
    running = true;
  }
};
RecordPool<BodyRecord> gBodyRecords;

// The flat form of the expression that starts with token `t`, if it has one.
const FlatExpression* flatFormAt(Interpreter& in, const Lexer::CachedToken* t) {
  TokenNote* note = t ? NoteOfSlot(in, (i32)t->slot) : nullptr;
  return note ? note->flat : nullptr;
}

// After an assignment read from its tokens, `name` its first: its index and
// right side noted in the name's note when they have flat forms.
void noteAssignment(Interpreter& in, const Lexer::CachedToken* name, const NameReference& ref) {
  Lexer& lx = in.reader();
  if (!name || !ref.note || ref.whole || ref.generation != lx.cacheGeneration()) return;
  const Lexer::CachedToken* t = lx.cachedAfter(name);
  const FlatExpression* index = nullptr;
  if (ref.element[0]) {
    if (!ref.elementHashKnown || !t || !(index = flatFormAt(in, lx.cachedAfter(t))) ||
        index->end->code != TK_RBRACKET)
      return;
    t = lx.cachedAfter(index->end);
  }
  if (!t || t->code != TK_EQ) return;
  const FlatExpression* value = flatFormAt(in, lx.cachedAfter(t));
  if (!value) return;
  ref.note->assignedIndex = index;
  ref.note->assigned = value;
}

// Notes the first token of the line after `end`, the line end of the
// assignment of `note` (and the token's note when it is a bare name); false
// when it is not in the reader's cache.
__attribute__((noinline)) bool noteFollowing(Interpreter& in, TokenNote& note, const Lexer::CachedToken* end) {
  Lexer& lx = in.reader();
  if (!(note.following = lx.cachedAfterLineEnd(end, lx.line()))) return false;
  if (note.following->plain) note.followingNote = NoteOfSlot(in, (i32)note.following->slot);
  return true;
}

// An assignment run from its note: with its target found in this call,
// integer values all through and a target that takes an integer as it is,
// done as the general route would do it, without reading its tokens; else
// false with nothing changed (but the body's scratch value, which the
// general route sets again). An assignment that ends its line leaves the
// first token of the next line pushed back, as the statement loop would
// read it, and sets `pastLineEnd` (and `nextNote` to the token's note when it
// is a bare name).
__attribute__((flatten)) bool assignFromNote(Interpreter& in, BodyRecord& body, TokenNote& note,
                                             bool& pastLineEnd, TokenNote*& nextNote) {
  CallFrame& frame = *body.frame;
  Variable* v = NotedVariable(note, frame);
  i32 index = 0, value;
  if (!v || (note.assignedIndex && !FlatIntegers(frame, *note.assignedIndex, index)) ||
      !FlatIntegers(frame, *note.assigned, value))
    return false;
  if (note.assignedIndex) {
    body.scratch.setInt(value);
    if (v->writeElement(index, body.scratch) != Variable::kElementInRun) return false;
  } else {
    if (v->isConstant() || v->hasMembers() || v->attachment()) return false;
    v->setInt(value);
    body.scratch.setInt(value);
  }
  Lexer& lx = in.reader();
  Lexer::CachedToken* end = note.assigned->end;
  if (end->code == TK_EOL && (note.following || noteFollowing(in, note, end))) {
    lx.takeCachedOnNextLine(note.following);
    pastLineEnd = true;
    nextNote = note.followingNote;
  } else {
    lx.takeCached(end);
  }
  lx.ungetToken();
  return true;
}

// identifier statement -> label ":" | reference "(" arguments ")" | reference "=" expression
__attribute__((noinline)) int readIdentifierStatement(Interpreter& in, BodyRecord& body, bool& wasLabel) {
  Lexer& lx = in.reader();
  const Lexer::CachedToken* first = lx.currentCached();
  NameReference ref;
  if (!ReadReferenceOfName(in, ref)) return 0;
  switch (lx.code()) {
    case TK_COLON:
      wasLabel = true;
      return 1;
    case TK_LPAREN: {
      const String* text = ref.fullText();
      if (!text) break;
      return CallSubroutine(in, text->c_str(), body.scratch, ref.note, true);
    }
    case TK_EQ: {
      // A name already resolved in this call names the same variable after
      // the expression; any other is resolved then, and the expression may
      // run a call that drops the token cache its text is in.
      Variable* v = KnownVariable(in, ref);
      if (!v && !ref.keepName()) break;
      if (!EvalExpression(in, body.scratch, 1) || !AssignReference(in, ref, v, body.scratch)) return 0;
      if (ref.note && ref.generation == lx.cacheGeneration() && !ref.note->assigned)
        noteAssignment(in, first, ref);
      return 1;
    }
    default:
      reportErrorHere(in, ERR_SYNTAX);
      return 0;
  }
  return outOfMemory(in);
}

// An identifier statement whose name has `note` (null: none), from the note
// when it is an assignment that ran before; `ended` is set when it was a
// label or read past its line end (`nextNote` as for assignFromNote).
int identifierStatement(Interpreter& in, BodyRecord& body, TokenNote* note, bool& ended,
                        TokenNote*& nextNote) {
  if (note && note->assigned && assignFromNote(in, body, *note, ended, nextNote)) return 1;
  return readIdentifierStatement(in, body, ended);
}

int gotoStatement(Interpreter& in, Subroutine& sub) {
  Lexer& lx = in.reader();
  if (lx.nextToken() != TK_IDENTIFIER) {
    reportErrorHere(in, ERR_EXPECTED, "label");
    return 0;
  }
  Label* label = static_cast<Label*>(sub.labels.findByName(lx.text().c_str()));
  if (!label) {
    reportErrorHere(in, ERR_LABEL_NOT_FOUND, lx.text().c_str());
    return 0;
  }
  lx.seek(label->position);
  return 1;
}

}  // namespace

int StackExhausted(Interpreter& in) {
  if (stackRemaining() > kStackReserve) return 0;
  reportErrorHere(in, ERR_OUT_OF_STACK);
  return 1;
}

int ExpectEndOfStatement(Interpreter& in) {
  Lexer& lx = in.reader();
  TokenCode c = lx.code();
  if (!endsStatement(c) && !endsStatement(c = lx.nextToken())) {
    reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
    return 0;
  }
  // A line end that an expression pushed back has done its work here: it
  // is consumed, so the next read starts the next line (instead of giving an
  // empty statement made of the same line end).
  if (c == TK_EOL || lx.skipLine() == TK_EOL) lx.dropPushBack();
  return 1;
}

u32 statementBudget = 0;

namespace {

// The checks before every statement: the statement budget, EXIT, the text
// read as written, the periodic poll, a pending break. True when the body
// stops here.
__attribute__((noinline)) bool stopsBeforeStatement(Interpreter& in) {
  if (statementBudget != 0 && --statementBudget == 0) exitRequested = 1;
  if (exitRequested) return true;
  if (in.reader().textLost()) {  // the script is no longer read as written
    reportErrorHere(in, ERR_OUT_OF_MEMORY);
    return true;
  }
  periodicPoll();
  if (breakPending) {
    breakPending = 0;
    if (breakEnabled) {
      reportError(in, ERR_USER_BREAK, kNoLine, nullptr);
      return true;
    }
  }
  return false;
}

}  // namespace

int RunBody(Interpreter& in, Subroutine& sub) {
  BodyRecord* body = gBodyRecords.acquire();
  if (!body) return outOfMemory(in);
  int ok = 0;
  if (StackExhausted(in)) goto done;
  body->frame = static_cast<CallFrame*>(in.callStack.last());
  {
    Lexer& lx = in.reader();
    TokenNote* nextNote = nullptr;  // the note of the next token, when a statement knew it
    for (;;) {
      if (!body->running) {
        ok = 1;
        break;
      }
      TokenCode code = lx.nextToken();
      TokenNote* note = nextNote;
      nextNote = nullptr;
      if (code == TK_EOF) {
        ok = 1;
        break;
      }
      // What stops the loop before a statement, tested at once.
      if ((statementBudget | exitRequested | lx.textLost() | periodicPollDue | breakPending) &&
          stopsBeforeStatement(in))
        break;
      int good = 1;
      bool skipEndTest = false;
      switch (code) {
        case TK_IDENTIFIER:
          good = identifierStatement(in, *body, note ? note : NameNote(in), skipEndTest, nextNote);
          break;
        case TK_END:
          lx.nextToken();
          if (lx.code() == TK_SUB) {
            body->running = false;
          } else if (lx.code() != TK_IF) {
            reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
            good = 0;
          }
          break;
        case TK_GOTO:
          good = gotoStatement(in, sub);
          break;
        case TK_RETURN:
          if (!EvalExpression(in, *body->frame->resultTarget, 0) || !ExpectEndOfStatement(in)) {
            good = 0;
            break;
          }
          ok = 1;
          goto done;
        case TK_IF:
          good = ExecIf(in);
          break;
        case TK_ELSEIF:
        case TK_ELSE:
          good = SkipToEndIf(in);
          break;
        case TK_WHILE:
          good = ExecWhile(in);
          break;
        case TK_WEND:
          good = ExecWend(in);
          break;
        case TK_FOR:
          good = ExecFor(in);
          break;
        case TK_NEXT:
          good = ExecNext(in, nextNote);
          skipEndTest = true;
          break;
        case TK_EXITLOOP:
          good = ExecExitLoop(in);
          break;
        case TK_COMMENT:
          lx.skipLine();
          break;
        case TK_EOL:
          break;
        default:
          reportErrorHere(in, ERR_SYNTAX);
          good = 0;
          break;
      }
      if (!good) break;
      if (skipEndTest) continue;
      if (lx.code() == TK_EOL) {
        lx.dropPushBack();
        continue;
      }
      if (!ExpectEndOfStatement(in)) break;
    }
  }
done:
  gBodyRecords.release(body);
  return ok;
}

}  // namespace zarn
