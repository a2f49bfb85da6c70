/*
 * Executes compiled script code on a register machine, compiling a stretch of the script when
 * control first needs it. RunBody compiles the entry of a body and hands it to Run::loop, where
 * each op jumps straight to the next. A script call does not recurse in C++: callScript pushes a
 * frame, moves the register window up and the same loop goes on, until the frame it began with
 * returns. Compiling or growing can move both ops and registers, so the loop refreshes its
 * pointers afterwards. A change of the script text retires the current code without freeing it,
 * and running bodies move to new code at their next statement.
 */
#include "language/Vm.h"

#include "core/Decimal.h"
#include "core/ProcessState.h"
#include "core/Variable.h"
#include "language/Calls.h"
#include "language/Compiler.h"
#include "language/EndOfStatement.h"
#include "language/LoopFrame.h"
#include "language/Machine.h"
#include "language/Operators.h"
#include "language/References.h"
#include "language/Subroutine.h"
#include "platform/PeriodicPoll.h"
#include "platform/Stack.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"
#include "runner/ScriptRunner.h"

namespace zarn {

u32 statementBudget = 0;

int ExpectEndOfStatement(Interpreter& in) {
  // The reader is left on the token that stood where the end was expected, and its text goes into
  // the error.
  if (ReadEndOfStatement(in.reader())) return 1;
  reportErrorHere(in, ERR_UNEXPECTED, in.reader().text().c_str());
  return 0;
}

int StackExhausted(Interpreter& in) {
  // Exactly 2048 left already counts as exhausted.
  if (stackRemaining() > 2048) return 0;
  reportErrorHere(in, ERR_OUT_OF_STACK);
  return 1;
}

// ---------------------------------------------------------------- machine

Machine::~Machine() {
  // The registers lie in raw memory from memAlloc, so memFree runs no destructors and what each
  // register holds has to be released first.
  for (u32 k = 0; k < room_; ++k) regs_[k].release();
  memFree(regs_);
  delete code_;
  while (retired_) {
    Retired* r = retired_;
    retired_ = r->next;
    delete r->code;
    delete r;
  }
}

// Made on first use and again after retireCode() has put the old code aside; null when memory runs
// out.
Code* Machine::code() {
  if (!code_) code_ = new Code();
  return code_;
}

// Puts the current code on the retired list, where it lives as long as the machine: the running
// loop, call frames and loop frames may still point into it. The next code() then starts an empty
// one.
void Machine::retireCode() {
  if (!code_) return;
  // Set before the allocation, so it holds even when that fails. The code then stays current, and
  // the statement check, which also compares code pointers, finds nothing to switch to.
  rewritten = true;
  Retired* r = new Retired{code_, retired_};
  if (!r) return;  // kept as it is: the old text runs on
  retired_ = r;
  code_ = nullptr;
}

// Makes room for at least `count` registers by doubling from 64: a first request for 200 gives
// 256. On failure the old registers stay in place and usable. On success they have moved, so
// pointers into them are invalid.
bool Machine::grow(u32 count) {
  u32 room = room_ ? room_ * 2 : 64;
  while (room < count) room *= 2;
  Reg* grown = static_cast<Reg*>(memAlloc((size_t)room * sizeof(Reg)));
  if (!grown) return false;
  // A plain member copy hands over the variables the registers hold, which is why the old block is
  // freed below without releasing them.
  for (u32 k = 0; k < room_; ++k) grown[k] = regs_[k];
  for (u32 k = room_; k < room; ++k) grown[k] = Reg{nullptr, 0, false, false};
  memFree(regs_);
  regs_ = grown;
  room_ = room;
  return true;
}

void ScriptTextChanged(Interpreter& in) {
  if (in.machine) in.machine->retireCode();
}

namespace {

Machine* machineOf(Interpreter& in) {
  if (!in.machine) in.machine = new Machine();
  return in.machine;
}

// ---------------------------------------------------------------- values

// a := a op b.
__attribute__((noinline)) int applyToVariables(Interpreter& in, u8 op, Reg& l, Reg& r) {
  // This path works on Variables, so a bare integer in either register is given that form first.
  // The result stays in the left register.
  Variable* a = l.made();
  Variable* b = r.made();
  if (!a || !b) return outOfMemory(in);
  switch (op) {
    case OP_MUL: a->mul(*b); break;
    case OP_DIV:
    case OP_MOD: {
      // MOD, and DIV when no real form is used, divide as integers. A divisor such as 0.5 is not
      // zero as a real but can be as an integer, so both readings are tested before dividing.
      const bool integerForm = op == OP_MOD || !a->usesRealForm(*b);
      if (b->asReal() == 0.0 || (integerForm && b->asInt() == 0)) return fail(in, ERR_DIVIDE_BY_ZERO);
      if (op == OP_DIV)
        a->div(*b);
      else
        a->mod(*b);
      break;
    }
    case OP_ADD: a->add(*b); break;
    case OP_SUB: a->sub(*b); break;
    case OP_CONCAT:
      if (!a->concat(*b)) return outOfMemory(in);
      break;
    case OP_BITAND: a->bitAnd(*b); break;
    case OP_BITOR: a->bitOr(*b); break;
    case OP_BITXOR: a->bitXor(*b); break;
    case OP_EQ: a->eq(*b); break;
    case OP_NE: a->ne(*b); break;
    case OP_LT: a->lt(*b); break;
    case OP_GT: a->gt(*b); break;
    case OP_LE: a->le(*b); break;
    case OP_GE: a->ge(*b); break;
    default: {  // OP_AND, OP_OR
      // Both sides have been evaluated by now, so nothing is short-circuited. The result is 1 or
      // 0: 6 AND 3 gives 1, unlike the bitwise operators.
      const bool x = a->asInt() != 0, y = b->asInt() != 0;
      a->setInt(op == OP_AND ? (x && y) : (x || y));
      break;
    }
  }
  return 1;
}

// A value into a variable of the script, as an assignment copies it.
ZARN_ALWAYS_INLINE void storeInto(Variable& v, Reg& r) {
  // A register holds a bare integer, a value in its variable, or neither, which counts as empty.
  // isInt is tested first because a register may keep a variable while its value is the integer.
  if (r.isInt)
    v.setInt(r.i);
  else if (r.var)
    v.copyFrom(*r.var);
  else
    v.setEmpty();
}

// The text of a register's value, for a reference text.
bool textOf(Reg& r, String& out) {
  if (r.isInt) {
    // The longest i32 text, -2147483648, has 11 characters. The digits are written backwards from
    // `end`, so the text starts at `p` and its length is end - p.
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = formatDecimal(r.i, end);
    return out.assign(p, (i32)(end - p));
  }
  if (!r.var) {
    out.clear();
    return true;
  }
  return r.var->toString(out);
}

// Appends "[" index "]" to the text of register `t`.
int appendIndex(Interpreter& in, Reg& t, Reg& index) {
  String indexText;
  // The index gets its own text first, so a failure here leaves the reference text untouched.
  if (!textOf(index, indexText)) return outOfMemory(in);
  String& s = t.var->textToWrite();
  const i32 before = s.length();
  s.appendChar('[').append(indexText).appendChar(']');
  // The chained appends are not checked one by one; a piece lost for want of memory shows in the
  // length. For "a" and index 12 it must go from 1 to 5.
  if (s.length() != before + indexText.length() + 2) return outOfMemory(in);
  return 1;
}

// ---------------------------------------------------------------- the loop

class Run {
 public:
  Run(Interpreter& in, Machine& m) : in_(in), m_(m) {}
  // Runs from the frame on top of the call stack, whose call began at
  // `bottom` calls deep: until that call returns (1) or a failure (0).
  int loop(Subroutine* sub, Code* code, i32 pc, u32 base);

 private:
  // The pc of target `t` of `code`, scanning and compiling as needed; -1
  // after a reported error.
  i32 resolve(Code& code, i32 t);
  // A jump op of `code` at `self` whose target is known: made a plain jump
  // to `at`, while `code` is the code of the reading in progress.
  void patch(Code* code, i32 self, u8 plain, i32 at) {
    // The resolved pc belongs to the current code. Writing it into retired code would send a loop
    // still running there to an unrelated op.
    if (code != m_.current()) return;
    // The op is found again by index because compiling the target may have moved the ops.
    code->ops[self].code = plain;
    code->ops[self].c = at;
  }
  i32 entry(const SourcePosition& pos, EntryMode mode);
  bool checks(const Op& op);
  int callScript(Subroutine& callee, u32 argBase, u32 dest);
  int callBuiltin(const BuiltinEntry& entry, Reg* args, i32 count, Reg& dest);
  // A local's variable is made when its slot is first used. Null means the error has been
  // reported, so callers just stop.
  Variable* local(i32 slot) {
    Variable* v = frame_->slot(slot);
    if (!v && !(v = frame_->makeSlot(slot))) outOfMemory(in_);
    return v;
  }
  Variable* named(const ElementSite& e) {
    // Globals are stored as negative numbers so that one field serves both kinds: -1 is
    // globals[0], -3 is globals[2].
    return e.where >= 0 ? local(e.where) : code_->globals[-1 - e.where];
  }

  Interpreter& in_;
  Machine& m_;
  // Null while a piece of a definition runs, which belongs to no subroutine.
  Subroutine* sub_ = nullptr;
  // The code being executed. It may be retired code until the next statement op switches over.
  Code* code_ = nullptr;
  CallFrame* frame_ = nullptr;
  // Absolute index of the current call's register 0. An index survives a move of the registers, a
  // pointer would not.
  u32 base_ = 0;
  // Index of the next op: it is advanced before dispatch, so an op finds its own index at pc_ - 1.
  i32 pc_ = 0;
};

// Compiles the script at `pos` into the current code and makes that the running code of this call,
// returning the pc to go on at, or -1 after a reported error. The caller sets pc_ itself and must
// refresh its pointers.
i32 Run::entry(const SourcePosition& pos, EntryMode mode) {
  Code* current = m_.code();
  if (!current) return outOfMemory(in_), -1;
  const i32 pc = CompileEntry(in_, *current, *sub_, pos, mode);
  // A word, number or text that could not be read for want of memory: the
  // script is not read as written.
  if (pc < 0 || in_.reader().textLost()) return outOfMemory(in_), -1;
  // Registers are reserved after compiling because the new code may have raised registerCount.
  if (!m_.reserve(base_ + (u32)sub_->registerCount)) return outOfMemory(in_), -1;
  // Switched only once everything has succeeded; the frame needs the same pointer because a return
  // reads the code from there.
  code_ = current;
  frame_->code = current;
  return pc;
}

i32 Run::resolve(Code& code, i32 t) {
  Target& target = code.targets[t];
  // A remembered pc is an index into this code and is of use only while this is the code being
  // compiled into; for retired code the target is looked up in the new text.
  if (target.pc >= 0 && &code == m_.current()) return target.pc;
  SourcePosition at;
  EntryMode mode;
  // Compiling can add targets and move the table, which would leave the reference dangling, so the
  // scan gets a copy.
  const Target copy = target;
  if (!ScanForTarget(in_, code, copy, at, mode)) return -1;
  const i32 pc = entry(at, mode);
  // entry() has set code_ to the current code. If that is a different object, the pc must not be
  // kept in this one.
  if (pc >= 0 && &code == code_) code.targets[t].pc = pc;
  return pc;
}

// The checks before every statement: the statement budget, EXIT, the text
// read as written, the periodic poll, a pending break. True when the body
// stops here.
__attribute__((noinline)) bool Run::checks(const Op& op) {
  if (statementBudget != 0) {
    // One op can stand for several statements. With 5 left, an op counting 2 leaves 3; with 2
    // left, it ends the budget and requests the exit.
    const u32 n = op.b & ~kStatementPending;
    if (statementBudget <= n) {
      statementBudget = 0;
      exitRequested = 1;
    } else {
      statementBudget -= n;
    }
  }
  if (exitRequested) return true;
  periodicPoll();
  if (breakPending) {
    // Cleared even when breaks are disabled: such a break is dropped, not saved until they are
    // enabled again.
    breakPending = 0;
    if (breakEnabled) {
      reportError(in_, ERR_USER_BREAK, kNoLine, nullptr);
      return true;
    }
  }
  return false;
}

int Run::callBuiltin(const BuiltinEntry& entry, Reg* args, i32 count, Reg& dest) {
  // The value is made where it goes, as from an empty result; into a
  // variable of the script (an alias) it goes once the body is done.
  Variable* result;
  Variable* aside = nullptr;
  if (dest.alias) {
    if (!(result = aside = acquireTemp())) return outOfMemory(in_);
  } else if (!(result = dest.place())) {
    return outOfMemory(in_);
  }
  result->setEmpty();
  BuiltinCall call{args, count, result};
  // The body finds its arguments and result through in_.builtinCall. The outer value is put back
  // afterwards because a body may itself lead to another built-in call.
  BuiltinCall* outer = in_.builtinCall;
  in_.builtinCall = &call;
  const int ok = entry.body(in_) != 0;
  in_.builtinCall = outer;
  if (aside) {
    if (ok && dest.var) dest.var->copyFrom(*aside);
    releaseTemp(aside);
  } else if (result->type() == VT_INTEGER && !result->hasMembers() && !result->attachment()) {
    // A plain integer goes into the register itself, so later ops can take their integer path.
    // Members or an attachment would be lost that way, so such a result stays a Variable.
    dest.setInt(result->intValue());
  }
  return ok;
}

// Finds (or makes) the variable whose text is in register `t`.
int resolveText(Interpreter& in, Reg& t, Variable*& out) {
  if (!t.var) return outOfMemory(in);
  return ResolveVariable(in, t.var->text(), out);
}

int Run::loop(Subroutine* sub, Code* code, i32 pc, u32 base) {
  sub_ = sub;
  code_ = code;
  pc_ = pc;
  base_ = base;
  frame_ = static_cast<CallFrame*>(in_.callStack.last());
  // OP_END or OP_RETURN at this depth leaves the C++ loop; at a greater depth it returns to the
  // calling script frame.
  const u32 bottom = m_.depth;
  Op* ops = code_->ops.data();
  Reg* R = m_.registers() + base_;
  // After anything that may have compiled code or grown the registers.
  const auto refresh = [&] {
    ops = code_->ops.data();
    R = m_.registers() + base_;
  };
  // Threaded dispatch: every op ends by jumping to the next op's code.
  const Op* op;
#define ZARN_OP_LABEL(name) &&L_##name,
  // Indexed by op code, so the order of ZARN_OPS must be that of the OP_ values. An op listed
  // there without a CASE label does not compile.
  static const void* const kDispatch[OP_COUNT] = {ZARN_OPS(ZARN_OP_LABEL)};
#undef ZARN_OP_LABEL
#define CASE(name) L_##name:
#define NEXT()                  \
  do {                          \
    op = &ops[pc_++];           \
    goto* kDispatch[op->code];  \
  } while (0)
  NEXT();
  {
    {
      CASE(OP_STMT)
      CASE(OP_STMT_NEXT)
        in_.statementLine = (i16)op->a;
        // Joined with a bitwise or, so that a statement with nothing pending costs a single
        // branch. A nonzero value only leads to checks(), which looks at the conditions one by
        // one.
        if (statementBudget | exitRequested | periodicPollDue | breakPending | m_.rewritten) {
          if (checks(*op)) return 0;
          if (m_.rewritten && code_ != m_.current()) {
            // The script was rewritten: go on at this statement's place in
            // the new text.
            const i32 at = entry(StatementPosition(*op), kStatements);
            if (at < 0) return 0;
            refresh();
            pc_ = at;
            NEXT();
          }
        }
        // A statement check and a NEXT in one op. OP_NEXT takes what it needs from the loop stack
        // and reads no operands, so it can run on this op.
        if (op->code == OP_STMT_NEXT) goto L_OP_NEXT;
        NEXT();
      CASE(OP_LINE)
        in_.statementLine = (i16)op->c;
        NEXT();
      // An error placed in the code, reported when control reaches it and not before. A negative c
      // means that it has no text.
      CASE(OP_TRAP)
        reportErrorHere(in_, op->a, op->c >= 0 ? code_->text(op->c).c_str() : nullptr);
        return 0;
      CASE(OP_JUMP)
        pc_ = op->c;
        NEXT();
      // A jump whose target is not known yet. Its first run resolves the target and patches the op
      // into OP_JUMP, so later passes go straight there. `mine` is kept because resolve() may
      // replace code_.
      CASE(OP_JUMP_T) {
        Code* mine = code_;
        const i32 self = pc_ - 1;
        const i32 at = resolve(*code_, op->c);
        if (at < 0) return 0;
        patch(mine, self, OP_JUMP, at);
        refresh();
        pc_ = at;
        NEXT();
      }
      CASE(OP_JUMPF)
        if (!R[op->a].isTrue()) pc_ = op->c;
        NEXT();
      // The target is looked for only when the condition is false, so a branch not taken costs no
      // scan.
      CASE(OP_JUMPF_T)
        if (!R[op->a].isTrue()) {
          Code* mine = code_;
          const i32 self = pc_ - 1;
          const i32 at = resolve(*code_, op->c);
          if (at < 0) return 0;
          patch(mine, self, OP_JUMPF, at);
          refresh();
          pc_ = at;
        }
        NEXT();
      CASE(OP_END)
      CASE(OP_RETURN) {
        CallFrame* done = frame_;
        // The frame stays on the call stack here: this loop pops only those that callScript
        // pushed.
        if (m_.depth == bottom) {
          // The first frame, main's, keeps the value for the runner.
          if (op->code == OP_RETURN) storeInto(static_cast<OuterFrame*>(done)->result, R[op->a]);
          return 1;
        }
        // Back to the caller, the value straight into its register.
        Subroutine* callee = sub_;
        // A RETURN inside loops leaves their frames open. With 2 loops open at the call and 5 now,
        // three belong to this call. They go before ReleaseFrame because a FOR counter may be one
        // of the frame's variables.
        if (in_.loopStack.count() > done->loopBase) RetireLoops(in_, done->loopBase);
        // Relative to the start of all registers, since it lies in the caller's window and not in
        // R.
        Reg& dest = m_.registers()[done->returnRegister];
        if (op->code == OP_RETURN) {
          if (!dest.take(R[op->a])) return outOfMemory(in_);
        } else {
          dest.setEmpty();
        }
        // A finished call keeps no large value alive in its registers.
        for (i32 k = 0; k < callee->registerCount; ++k) {
          Variable* v = R[k].var;
          // An alias is the script's own variable, so emptying it would change the script's data.
          // This must follow the take above, which still needs the returned value.
          if (v && v->type() != VT_EMPTY && v->type() != VT_INTEGER && !R[k].alias) v->setEmpty();
        }
        in_.callStack.pop();
        ReleaseFrame(*callee, done);
        --m_.depth;
        frame_ = static_cast<CallFrame*>(in_.callStack.last());
        sub_ = static_cast<Subroutine*>(const_cast<void*>(frame_->owner));
        // This may be code retired during the call. The caller finishes its statement there and
        // switches at the next one.
        code_ = frame_->code;
        pc_ = frame_->pc;
        base_ = frame_->registerBase;
        // Errors in the rest of the calling statement must report the caller's line, not the last
        // one of the callee.
        in_.statementLine = frame_->line;
        refresh();
        NEXT();
      }
      CASE(OP_WHILE) {
        WhileFrame* f = new WhileFrame();
        if (!f) return outOfMemory(in_);
        f->position = code_->positions[op->c];
        f->code = code_;
        // The op after this one, where the condition begins; OP_WEND comes back here to test it
        // again.
        f->pc = pc_;
        in_.loopStack.append(f);
        NEXT();
      }
      CASE(OP_LOOPF_T)
      CASE(OP_LOOPF)
        if (!R[op->a].isTrue()) {
          PopLoop(in_);
          i32 at = op->c;
          if (op->code == OP_LOOPF_T) {
            Code* mine = code_;
            const i32 self = pc_ - 1;
            if ((at = resolve(*code_, op->c)) < 0) return 0;
            patch(mine, self, OP_LOOPF, at);
          }
          refresh();
          pc_ = at;
        }
        NEXT();
      CASE(OP_WEND) {
        LoopFrame* f = FindLoop(in_, LoopFrame::kWhile);
        if (!f) return fail(in_, ERR_WEND_WITHOUT_WHILE);
        // The saved pc counts only if the loop was recorded in the code that runs now and that is
        // still current. Otherwise the condition is compiled anew from its position and the frame
        // updated, so that the next round is direct again.
        if (f->code == code_ && code_ == m_.current()) {
          pc_ = f->pc;
        } else {
          const i32 at = entry(f->position, kWhileCondition);
          if (at < 0) return 0;
          refresh();
          f->code = code_;
          f->pc = pc_ = at;
        }
        NEXT();
      }
      CASE(OP_FOR_LOCAL)
      CASE(OP_FOR_GLOBAL)
      CASE(OP_FOR_REF) {
        ForFrame* f = AcquireForFrame();
        if (!f) return outOfMemory(in_);
        in_.loopStack.append(f);
        Variable* counter;
        if (op->code == OP_FOR_LOCAL) {
          if (!(counter = local(op->b))) return 0;
        } else if (op->code == OP_FOR_GLOBAL) {
          counter = code_->globals[op->c];
        } else if (!resolveText(in_, R[op->b], counter)) {
          return 0;
        }
        f->setCounter(counter);
        // The register now stands for the counter itself, so a start value made in it lands in the
        // script's variable.
        R[op->a].aliasTo(counter);
        // The frame gets an absolute index, because the registers can move before endAlias() is
        // called.
        f->beginAlias(&m_, base_ + op->a);
        NEXT();
      }
      CASE(OP_FOR_LIMIT) {
        ForFrame* f = static_cast<ForFrame*>(in_.loopStack.last());
        // The limit is copied once; changing a variable it was computed from does not alter the
        // number of rounds.
        storeInto(f->limit, R[op->a]);
        f->step.setInt(1);
        f->endAlias();
        NEXT();
      }
      CASE(OP_FOR_TEST) {
        ForFrame* f = static_cast<ForFrame*>(in_.loopStack.last());
        f->code = code_;
        // The op after the test is the first of the body, so OP_NEXT skips this test and makes its
        // own comparison.
        f->pc = pc_;
        f->record = op->c;
        f->position = code_->loops[op->c].body;
        Variable* counter = f->counter();
        // A loop such as 5 TO 3 skips its body entirely. Equal values still run it once.
        if (!counter || counter->asInt() > f->limit.asInt()) {
          PopLoop(in_);
          const i32 at = resolve(*code_, code_->loops[op->c].skip);
          if (at < 0) return 0;
          refresh();
          pc_ = at;
        }
        NEXT();
      }
      CASE(OP_NEXT) {
        LoopFrame* innermost = static_cast<LoopFrame*>(in_.loopStack.last());
        // The usual case needs no search: the innermost loop is a FOR opened by this call. The
        // comparison with loopBase keeps a NEXT from continuing a loop of the caller.
        ForFrame* f = innermost && innermost->kind() == LoopFrame::kFor && in_.loopStack.count() > frame_->loopBase
                          ? static_cast<ForFrame*>(innermost)
                          : static_cast<ForFrame*>(FindLoop(in_, LoopFrame::kFor));
        if (!f) return fail(in_, ERR_NEXT_WITHOUT_FOR);
        Variable* counter = f->counter();
        // Without a counter the loop cannot continue: it is dropped and execution goes on after
        // the NEXT.
        if (!counter) {
          PopLoop(in_);
          NEXT();
        }
        // The counter moves before the comparison, so after 1 TO 3 it is left at 4.
        counter->add(f->step);
        const bool round = counter->asInt() <= f->limit.asInt();
        if (f->code != code_ || code_ != m_.current()) {
          // The loop began in code made for an earlier text.
          const SourcePosition body = f->position;
          i32 at;
          if (round) {
            at = entry(body, kStatements);
            if (at >= 0) {
              // The loop goes on in the new code, with a record there.
              const i32 record = code_->addForLoop(body, -1);
              // The frame's old record number indexes the retired code's table, so the loop needs
              // a record in the new code for its exits.
              if (record < 0) return outOfMemory(in_);
              f->code = code_;
              f->pc = at;
              f->record = record;
            }
          } else {
            // The position was copied above because the frame is not to be used after this.
            PopLoop(in_);
            const Target t{body, kScanForEnd, kStatements, -1};
            SourcePosition end;
            EntryMode mode;
            at = ScanForTarget(in_, *m_.code(), t, end, mode) ? entry(end, mode) : -1;
          }
          if (at < 0) return 0;
          refresh();
          pc_ = at;
          NEXT();
        }
        if (round) {
          pc_ = f->pc;
          NEXT();
        }
        // Read before PopLoop, after which `f` must not be used.
        const i32 done = code_->loops[f->record].done;
        PopLoop(in_);
        const i32 at = resolve(*code_, done);
        if (at < 0) return 0;
        refresh();
        pc_ = at;
        NEXT();
      }
      CASE(OP_EXITLOOP)
        if (!FindLoop(in_, LoopFrame::kAny)) return fail(in_, ERR_UNEXPECTED, code_->text(op->c).c_str());
        NEXT();
      CASE(OP_EXIT_JUMP) {
        // The result is used without a null test, so a loop must be open here; OP_EXITLOOP is the
        // op that verifies this.
        LoopFrame* f = FindLoop(in_, LoopFrame::kAny);
        const LoopRecord& exits = code_->loops[op->c];
        // A WHILE leaves by its skip target and a FOR by its done target. The number is taken now
        // because PopLoop drops the frame and resolve() may move the loop records.
        const i32 t = f->kind() == LoopFrame::kWhile ? exits.skip : exits.done;
        PopLoop(in_);
        const i32 at = resolve(*code_, t);
        if (at < 0) return 0;
        refresh();
        pc_ = at;
        NEXT();
      }
      CASE(OP_EMPTY)
        R[op->a].setEmpty();
        NEXT();
      CASE(OP_INT)
        R[op->a].setInt(op->c);
        NEXT();
      CASE(OP_TEXT) {
        Variable* v = R[op->a].place();
        if (!v || !v->setString(code_->text(op->c))) return outOfMemory(in_);
        NEXT();
      }
      CASE(OP_REAL) {
        Variable* v = R[op->a].place();
        if (!v) return outOfMemory(in_);
        v->setReal(code_->reals[op->c]);
        NEXT();
      }
      CASE(OP_MOVE)
        if (!R[op->a].take(R[op->b])) return outOfMemory(in_);
        NEXT();
      CASE(OP_GET_LOCAL) {
        Variable* v = frame_->slot(op->b);
        if (!v && !(v = local(op->b))) return 0;
        if (!R[op->a].take(*v)) return outOfMemory(in_);
        NEXT();
      }
      CASE(OP_GET_GLOBAL)
        if (!R[op->a].take(*code_->globals[op->c])) return outOfMemory(in_);
        NEXT();
      CASE(OP_SET_LOCAL) {
        Variable* v = frame_->slot(op->b);
        if (!v && !(v = local(op->b))) return 0;
        storeInto(*v, R[op->a]);
        NEXT();
      }
      CASE(OP_SET_GLOBAL) {
        Variable* v = code_->globals[op->c];
        // Tested at each store, before anything is written; OP_SET_LOCAL makes no such test.
        if (v->isConstant()) return fail(in_, ERR_ASSIGN_CONSTANT);
        storeInto(*v, R[op->a]);
        NEXT();
      }
      CASE(OP_SETTLE)
        if (R[op->a].isInt) {
          if (!R[op->a].var && !R[op->a].place()) return outOfMemory(in_);
          R[op->a].settle();
        }
        NEXT();
      // Starts a reference text that the next two ops extend and OP_GET_REF or OP_SET_REF
      // resolves: "a", then index 3, becomes "a[3]".
      CASE(OP_REF) {
        Variable* v = R[op->a].place();
        if (!v || !v->setString(code_->text(op->c))) return outOfMemory(in_);
        NEXT();
      }
      CASE(OP_REF_INDEX)
        if (!appendIndex(in_, R[op->a], R[op->b])) return 0;
        NEXT();
      CASE(OP_REF_APPEND) {
        String& s = R[op->a].var->textToWrite();
        const String& t = code_->text(op->c);
        if (!s.appendBytes(t.c_str(), t.length())) return outOfMemory(in_);
        NEXT();
      }
      CASE(OP_GET_REF) {
        Variable* v;
        if (!resolveText(in_, R[op->b], v)) return 0;
        if (!R[op->a].take(*v)) return outOfMemory(in_);
        NEXT();
      }
      CASE(OP_SET_REF) {
        Variable* v;
        if (!resolveText(in_, R[op->b], v)) return 0;
        if (v->isConstant()) return fail(in_, ERR_ASSIGN_CONSTANT);
        storeInto(*v, R[op->a]);
        NEXT();
      }
      CASE(OP_GET_ELEMENT) {
        const ElementSite& e = code_->elements[op->c];
        Variable* array = named(e);
        if (!array) return 0;
        Reg& index = R[op->b];
        // An integer index goes directly to the array; any other is resolved through the array's
        // name and the index value.
        if (index.isInt) {
          if (!ReadIntegerElement(in_, *array, index.i, R[op->a])) return 0;
          NEXT();
        }
        Variable* v;
        if (!ResolveElement(in_, code_->text(e.name), index.var, v)) return 0;
        if (!R[op->a].take(*v)) return outOfMemory(in_);
        NEXT();
      }
      CASE(OP_SET_ELEMENT) {
        const ElementSite& e = code_->elements[op->c];
        Variable* array = named(e);
        if (!array) return 0;
        Reg& index = R[op->b];
        Variable* value = R[op->a].made();
        if (!value) return outOfMemory(in_);
        if (index.isInt) {
          if (!WriteIntegerElement(in_, *array, index.i, *value)) return 0;
          NEXT();
        }
        Variable* v;
        if (!ResolveElement(in_, code_->text(e.name), index.var, v)) return 0;
        if (v->isConstant()) return fail(in_, ERR_ASSIGN_CONSTANT);
        v->copyFrom(*value);
        NEXT();
      }
      CASE(OP_GET_INITIAL) {
        Variable* target = R[op->a].place();
        if (!target) return outOfMemory(in_);
        if (!ReadInitialiserReference(in_, R[op->b].var->text(), *target)) return 0;
        NEXT();
      }
      CASE(OP_ADD) CASE(OP_SUB) CASE(OP_MUL) CASE(OP_DIV) CASE(OP_MOD) CASE(OP_BITAND) CASE(OP_BITOR)
      CASE(OP_BITXOR) CASE(OP_AND) CASE(OP_OR) CASE(OP_EQ) CASE(OP_NE) CASE(OP_LT) CASE(OP_GT) CASE(OP_LE)
      CASE(OP_GE) {
        Reg& l = R[op->a];
        Reg& r = R[op->b];
        // Two bare integers are combined in place without making a Variable. False from
        // ApplyIntegerOp is reported as a division by zero.
        if (l.isInt && r.isInt) {
          if (!ApplyIntegerOp(op->code, l.i, r.i)) return fail(in_, ERR_DIVIDE_BY_ZERO);
          NEXT();
        }
        if (!applyToVariables(in_, op->code, l, r)) return 0;
        NEXT();
      }
      CASE(OP_CONCAT)
        if (!applyToVariables(in_, op->code, R[op->a], R[op->b])) return 0;
        NEXT();
// The right operand is the constant in c. If the left one is not a bare integer, the shared slow
// path takes the general operator from b, so these ops must carry it there: OP_ADD_INT needs
// OP_ADD.
#define ZARN_INT_OP(name, expression)  \
  CASE(name) {                          \
    Reg& l = R[op->a];                  \
    if (l.isInt) {                      \
      l.i = (expression);               \
      NEXT();                           \
    }                                   \
    goto binaryIntSlow;                 \
  }
      // These forms have no error path and so cannot report a zero divisor; OP_BINARY_INT can.
      ZARN_INT_OP(OP_ADD_INT, wrapAdd(l.i, op->c))
      ZARN_INT_OP(OP_SUB_INT, wrapSub(l.i, op->c))
      ZARN_INT_OP(OP_EQ_INT, l.i == op->c)
      ZARN_INT_OP(OP_NE_INT, l.i != op->c)
      ZARN_INT_OP(OP_LT_INT, l.i < op->c)
      ZARN_INT_OP(OP_GT_INT, l.i > op->c)
      ZARN_INT_OP(OP_LE_INT, l.i <= op->c)
      ZARN_INT_OP(OP_GE_INT, l.i >= op->c)
      ZARN_INT_OP(OP_MUL_INT, wrapMul(l.i, op->c))
      ZARN_INT_OP(OP_DIV_INT, wrapDiv(l.i, op->c))
      ZARN_INT_OP(OP_MOD_INT, wrapMod(l.i, op->c))
#undef ZARN_INT_OP
      CASE(OP_BINARY_INT) {
        Reg& l = R[op->a];
        if (l.isInt) {
          if (!ApplyIntegerOp((u8)op->b, l.i, op->c)) return fail(in_, ERR_DIVIDE_BY_ZERO);
          NEXT();
        }
      }
      binaryIntSlow: {
        // Any other left operand: Variable's operator, with the integer.
        Reg& l = R[op->a];
        // A throwaway register for the constant. Working on it may give it a variable, so it is
        // released before the result is looked at.
        Reg k{nullptr, op->c, true, false};
        const int ok = applyToVariables(in_, (u8)op->b, l, k);
        k.release();
        if (!ok) return 0;
        NEXT();
      }
      CASE(OP_BINARY_LOCAL) {
        Reg& l = R[op->a];
        Variable* v = frame_->slot(op->b);
        if (!v && !(v = local(op->b))) return 0;
        // A plain integer local is used where it lies. Other values go through a temporary
        // register, which is released on success and failure alike.
        if (l.isInt && v->type() == VT_INTEGER && !v->hasMembers() && !v->attachment()) {
          if (!ApplyIntegerOp((u8)op->c, l.i, v->intValue())) return fail(in_, ERR_DIVIDE_BY_ZERO);
          NEXT();
        }
        Reg r{nullptr, 0, false, false};
        const int ok = r.take(*v) ? applyToVariables(in_, (u8)op->c, l, r) : outOfMemory(in_);
        r.release();
        if (!ok) return 0;
        NEXT();
      }
      CASE(OP_NEG) {
        Reg& r = R[op->a];
        if (r.isInt) {
          r.i = wrapNeg(r.i);
        } else {
          Variable* v = r.made();
          if (!v) return outOfMemory(in_);
          v->neg();
        }
        NEXT();
      }
      CASE(OP_CALL) {
        const CallSite& site = code_->sites[op->c];
        // This only sets up the callee; its body runs when the loop dispatches the next op. The
        // argument count is not compared here, so the call site must already match.
        if (!callScript(*site.sub, base_ + op->b, base_ + op->a)) return 0;
        refresh();
        NEXT();
      }
      CASE(OP_CALL_BUILTIN) {
        const CallSite& site = code_->sites[op->c];
        if (!callBuiltin(*site.builtin, R + op->b, site.argumentCount, R[op->a])) return 0;
        // A body may have run a nested script, or rewritten the registers'
        // room (never: the registers belong to this interpreter), or
        // changed the code (exec: the old code runs on to the statement's end).
        NEXT();
      }
      CASE(OP_FIND_CALLEE) {
        const char* name = R[op->a].var->text().c_str();
        // OP_CALL_FOUND looks the name up again and uses the built-in without a null test, so it
        // relies on this check having passed for the same name.
        if (!findSubroutine(in_, name) && !in_.findBuiltin(name)) return fail(in_, ERR_SUB_NOT_FOUND, name);
        NEXT();
      }
      CASE(OP_CALL_FOUND) {
        const CallSite& site = code_->sites[op->c];
        const char* name = R[site.nameRegister].var->text().c_str();
        Subroutine* callee = findSubroutine(in_, name);
        // A subroutine of the script takes precedence over a built-in of the same name.
        if (callee) {
          if (site.argumentCount != callee->parameterCount)
            return fail(in_, ERR_WRONG_ARG_COUNT, callee->name().c_str());
          if (!callScript(*callee, base_ + op->b, base_ + op->a)) return 0;
          refresh();
          NEXT();
        }
        const BuiltinEntry* builtin = in_.findBuiltin(name);
        if (!TakesArgumentCount(*builtin, site.argumentCount))
          return fail(in_, ERR_WRONG_ARG_COUNT, builtin->name);
        if (!callBuiltin(*builtin, R + op->b, site.argumentCount, R[op->a])) return 0;
        NEXT();
      }
    }
  }
#undef CASE
#undef NEXT
}

// Pushes the frame of a call of `callee` with the arguments from register
// `argBase` (absolute) and goes on at the start of its body; the value goes
// to register `dest` when it returns.
int Run::callScript(Subroutine& callee, u32 argBase, u32 dest) {
  if (m_.depth >= callDepthLimit()) {
    // The error carries the line of the callee's body, not that of the call.
    reportError(in_, ERR_OUT_OF_STACK, (i16)callee.bodyPosition.line, nullptr);
    return 0;
  }
  CallFrame* f = TakeFrame(callee);
  if (!f) return outOfMemory(in_);
  Reg* regs = m_.registers();
  // Arguments are copied like assignments, so what the callee does to a parameter does not reach
  // the caller's variable.
  for (i32 k = 0; k < callee.parameterCount; ++k) storeInto(*f->slots[k], regs[argBase + k]);
  // Loops above this count belong to the callee, which keeps its NEXT apart from the caller's
  // loops and tells the return what to retire.
  f->loopBase = in_.loopStack.count();
  f->returnRegister = dest;
  // The caller goes on here when the call returns.
  frame_->pc = pc_;
  frame_->code = code_;
  frame_->line = in_.statementLine;
  // The callee's registers start right behind the caller's: base 10 with 6 registers gives 16.
  f->registerBase = base_ + (u32)sub_->registerCount;
  in_.callStack.push(f);
  ++m_.depth;
  Subroutine* caller = sub_;
  CallFrame* callerFrame = frame_;
  const u32 callerBase = base_;
  // Switched before entry() is called, which compiles for sub_, reserves from base_ and records
  // the code in frame_.
  sub_ = &callee;
  frame_ = f;
  base_ = f->registerBase;
  i32 at;
  // If the reservation fails here, entry() tries again and reports the error.
  if (callee.bodyCode && callee.bodyCode == m_.current() &&
      m_.reserve(base_ + (u32)callee.registerCount)) {
    // The body was compiled for this reading: its entry is kept.
    at = callee.bodyPc;
    code_ = callee.bodyCode;
    f->code = code_;
  } else if ((at = entry(callee.bodyPosition, kStatements)) >= 0) {
    callee.bodyCode = code_;
    callee.bodyPc = at;
  } else {
    sub_ = caller;
    frame_ = callerFrame;
    base_ = callerBase;
    return 0;
  }
  Reg* R = m_.registers() + base_;
  // Registers are reused from call to call, so the first one may still hold a value of an earlier
  // call.
  R[0].setEmpty();
  pc_ = at;
  return 1;
}

}  // namespace

int RunBody(Interpreter& in, Subroutine& sub) {
  Machine* m = machineOf(in);
  if (!m) return outOfMemory(in);
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  frame->owner = &sub;
  frame->registerBase = 0;
  Code* code = m->code();
  if (!code) return outOfMemory(in);
  // Saved and put back because bodies can nest: an inner run must not switch the flag off for the
  // outer one.
  const bool outer = in.lineFromCode;
  in.lineFromCode = true;
  const i32 pc = CompileEntry(in, *code, sub, sub.bodyPosition, kStatements);
  int ok = 0;
  // The reservation must follow the compilation, which may raise registerCount.
  if (pc < 0 || in.reader().textLost() || !m->reserve((u32)sub.registerCount)) {
    outOfMemory(in);
  } else {
    frame->code = code;
    m->registers()[0].setEmpty();
    Run run(in, *m);
    ok = run.loop(&sub, code, pc, 0);
  }
  in.lineFromCode = outer;
  return ok;
}

namespace {

// Runs a piece of a definition: its reference into register 0, or its
// initialiser into `target`.
int runDefinition(Interpreter& in, Variable* target, String* text) {
  Machine* m = machineOf(in);
  Code* code = m ? m->code() : nullptr;
  if (!code) return outOfMemory(in);
  i16 registers = 0;
  const i32 pc = CompileInitialiser(in, *code, registers, text != nullptr);
  if (pc < 0 || !m->reserve((u32)registers)) return outOfMemory(in);
  Reg* R = m->registers();
  // With register 0 standing for the target, the initialiser's value is made directly in the
  // variable being defined.
  if (target) R[0].aliasTo(target);
  const bool outer = in.lineFromCode;
  in.lineFromCode = true;
  Run run(in, *m);
  // There is no subroutine here, and entry() dereferences sub_, so code of a definition must not
  // reach an op that compiles more of the script.
  int ok = run.loop(nullptr, code, pc, 0);
  in.lineFromCode = outer;
  // Running may have grown the registers and moved them.
  R = m->registers();
  if (ok && text && !text->assign(R[0].var->text())) ok = outOfMemory(in);
  // Ends the alias to the target, or drops the reference text once it has been copied out.
  R[0].release();
  return ok;
}

}  // namespace

int RunInitialiser(Interpreter& in, Variable& target) { return runDefinition(in, &target, nullptr); }

int RunInitialiserReference(Interpreter& in, String& text) { return runDefinition(in, nullptr, &text); }

}  // namespace zarn
