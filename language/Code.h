// The compiled form of a script: one op array for one reading of the file,
// grown as execution arrives at positions not compiled yet (a subroutine's
// body at its first call, a label at its first GOTO, the place a block scan
// ends). Every op is 12 bytes: an op code and three operands, whose meaning
// the op code gives (see the table in Code.cpp, which the disassembler
// prints). `a` is mostly a register, `b` a register or a slot, `c` a
// constant, a pc or the index of a table entry.
//
// An entry is a reading position with a way of going on there:
//   kStatements  read statements from here (a body, a FOR body, after a NEXT);
//   kSkipLine    skip the rest of the line first (a GOTO target);
//   kAfterToken  a statement's last keyword was just read: the line must end
//                after at most one more token (after a block scan);
//   kElseIf      the condition of an ELSEIF starts here (met by the scan for
//                the branch of an IF that runs);
//   kWhileCondition  the condition of a WHILE starts here (its loop goes
//                round, in code made after the loop began).
// A target is a jump whose end is found by a block scan when the jump is
// first taken; the op that takes it is then patched to jump straight there.
#pragma once
#include "core/Memory.h"
#include "core/String.h"
#include "core/Types.h"
#include "lexer/SourcePosition.h"
#include "lexer/TokenCode.h"

namespace zarn {

class Subroutine;
class Variable;
struct BuiltinEntry;

// The op codes, in order (ZARN_OPS(X) names each with X).
#define ZARN_OPS(X) \
  /* Statements and control. */ \
  X(OP_STMT)                             /* a line, b statements, c file position: the checks before them */ \
  X(OP_LINE)                             /* c line: errors from here on are reported at line c */ \
  X(OP_TRAP)                             /* a error code, c text constant (-1: none): reports and stops */ \
  X(OP_JUMP)                             /* c pc */ \
  X(OP_JUMP_T)                           /* c target: jumps there (patched to OP_JUMP) */ \
  X(OP_JUMPF)                            /* a register, c pc: jumps when the value is false */ \
  X(OP_JUMPF_T)                          /* a register, c target (patched to OP_JUMPF) */ \
  X(OP_END)                              /* the body ends (END SUB, end of file); its value is empty */ \
  X(OP_RETURN)                           /* a register: the body ends with that value */ \
  X(OP_WHILE)                            /* c position: opens a WHILE loop whose condition starts at pc + 1 */ \
  X(OP_LOOPF_T)                          /* a register, c target: when false, closes the loop and jumps */ \
  X(OP_LOOPF)                            /* the same patched: c pc */ \
  X(OP_WEND)                             /* goes back to the condition of the innermost WHILE */ \
  X(OP_FOR_LOCAL)                        /* b slot, a register: opens a FOR loop on that counter, aliased to the register */ \
  X(OP_FOR_GLOBAL)                       /* c global, a register */ \
  X(OP_FOR_REF)                          /* b text register, a register */ \
  X(OP_FOR_LIMIT)                        /* a register: the limit of the innermost loop; its alias ends */ \
  X(OP_FOR_TEST)                         /* c loop record: body at pc + 1 when the counter is within the limit */ \
  X(OP_NEXT)                             /* the next turn of the innermost FOR loop */ \
  X(OP_EXITLOOP)                         /* c text constant (the keyword as written): fails without an open loop */ \
  X(OP_EXIT_JUMP)                        /* c loop record (skip: a WHILE's end, done: a FOR's): leaves the innermost loop */ \
  /* Values. */ \
  X(OP_EMPTY)                            /* a: empty */ \
  X(OP_INT)                              /* a, c value */ \
  X(OP_TEXT)                             /* a, c text constant */ \
  X(OP_REAL)                             /* a, c real constant */ \
  X(OP_MOVE)                             /* a := b */ \
  X(OP_GET_LOCAL)                        /* a := local slot b (made when missing) */ \
  X(OP_GET_GLOBAL)                       /* a := global c */ \
  X(OP_SET_LOCAL)                        /* local slot b := a */ \
  X(OP_SET_GLOBAL)                       /* global c := a (refused for a constant) */ \
  X(OP_SETTLE)                           /* a: an alias register's integer written to its variable */ \
  X(OP_REF)                              /* a := text constant c, the start of a reference text */ \
  X(OP_REF_INDEX)                        /* a text register: appends "[" text of b "]" */ \
  X(OP_REF_APPEND)                       /* a text register: appends text constant c */ \
  X(OP_GET_REF)                          /* a := what the text in b names */ \
  X(OP_SET_REF)                          /* what the text in b names := a (refused for a constant) */ \
  X(OP_GET_ELEMENT)                      /* a := element [b] of the name of element record c */ \
  X(OP_SET_ELEMENT)                      /* element [b] of the name of element record c := a */ \
  X(OP_GET_INITIAL)                      /* a := what the text in b names in a CONST or GLOBAL initialiser */ \
  /* Operators: a := a op b. */ \
  X(OP_ADD) X(OP_SUB) X(OP_MUL) X(OP_DIV) X(OP_MOD) X(OP_CONCAT) X(OP_BITAND) X(OP_BITOR) X(OP_BITXOR) \
  X(OP_AND) X(OP_OR) X(OP_EQ) X(OP_NE) X(OP_LT) X(OP_GT) X(OP_LE) X(OP_GE) \
  X(OP_NEG)                              /* a := -a */ \
  X(OP_BINARY_INT)                       /* a := a (operator b) c, an integer */ \
  X(OP_BINARY_LOCAL)                     /* a := a (operator c) local slot b */ \
  /* BINARY_INT for the commonest operators, b the operator all the same */ \
  X(OP_ADD_INT) X(OP_SUB_INT) X(OP_EQ_INT) X(OP_NE_INT) X(OP_LT_INT) X(OP_GT_INT) X(OP_LE_INT) X(OP_GE_INT) \
  X(OP_MUL_INT) X(OP_DIV_INT) X(OP_MOD_INT)  /* c never 0 */ \
  X(OP_STMT_NEXT)                        /* a STMT whose statement is a NEXT */ \
  /* Calls: a receives the value, b is the first argument register, c the call site. */ \
  X(OP_CALL)                             /* a script subroutine */ \
  X(OP_CALL_BUILTIN) \
  X(OP_FIND_CALLEE)                      /* a text register: finds the callee its text names (the register keeps it) */ \
  X(OP_CALL_FOUND)                       /* the callee found in the site's name register */

#define ZARN_OP_NAME(name) name,
enum OpCode : u8 { ZARN_OPS(ZARN_OP_NAME) OP_COUNT };
#undef ZARN_OP_NAME

struct Op {
  u8 code;
  u16 a;
  u16 b;
  i32 c;
};
static_assert(sizeof(Op) == 12, "an op is 12 bytes");

// The bit of an OP_STMT's b that says its position was taken with a line
// end just read (SourcePosition::lineAdvancePending); the statements it
// counts are the bits below. The statements before the last are empty or
// comment lines, one line each.
constexpr u16 kStatementPending = 0x8000;
// The reading position where the first statement an OP_STMT counts starts.
inline SourcePosition StatementPosition(const Op& op) {
  const i32 pending = (op.b & kStatementPending) ? 1 : 0;
  const i32 before = (op.b & ~kStatementPending) - 1;
  return SourcePosition{op.c, (i32)(i16)op.a - before - pending, (u16)pending};
}

enum EntryMode : u8 { kStatements, kSkipLine, kAfterToken, kElseIf, kWhileCondition };

enum ScanKind : u8 {
  kScanWhileEnd,   // past the WEND of this WHILE
  kScanForEnd,     // past the NEXT of this FOR
  kScanBranch,     // the next branch of an IF block at its depth
  kScanEndIf,      // past the END IF of this block
  kNoScan,         // the position itself (a label)
};

struct Target {
  SourcePosition from;  // where the scan starts
  ScanKind scan;
  EntryMode after;      // how execution goes on where it ended (kStatements after a NEXT ends a loop)
  i32 pc;               // -1 until the scan ran
  i32 block = -1;       // the position right after the keyword that opened the block, when known
};

// A call site: its callee (found when compiled, or at run time from a name
// register) and its number of arguments.
struct CallSite {
  Subroutine* sub;
  const BuiltinEntry* builtin;
  i32 argumentCount;
  i32 name;  // text constant: the name as written (for error reports)
  i32 nameRegister;  // for OP_CALL_FOUND: the register FIND_CALLEE filled
};

// A name with one element, name[index]: the name's slot (>= 0) or global
// (-1 - index), and its text.
struct ElementSite {
  i32 where;
  i32 name;  // text constant
};

// A FOR loop's code: where its body starts and the two ways out.
struct LoopRecord {
  SourcePosition body;
  i32 skip;  // target: the loop is passed over (FOR)
  i32 done;  // target: the loop ran out (NEXT)
};

template <typename T>
class CodeTable {
 public:
  ~CodeTable() { memFree(items_); }
  i32 count() const { return count_; }
  T& operator[](i32 k) { return items_[k]; }
  const T& operator[](i32 k) const { return items_[k]; }
  T* data() { return items_; }
  // -1 when memory runs out.
  i32 add(const T& item) {
    if (count_ == room_ && !grow()) return -1;
    items_[count_] = item;
    return count_++;
  }
  void truncate(i32 n) {
    if (n < count_) count_ = n;
  }
  size_t bytes() const { return (size_t)room_ * sizeof(T); }

 private:
  bool grow() {
    // Half as much again: a table that doubles leaves a quarter of its
    // room unused on the average, and code is kept for the whole run.
    i32 room = room_ ? room_ + room_ / 2 : 16;
    T* grown = static_cast<T*>(memAlloc((size_t)room * sizeof(T)));
    if (!grown) return false;
    for (i32 k = 0; k < count_; ++k) grown[k] = items_[k];
    memFree(items_);
    items_ = grown;
    room_ = room;
    return true;
  }
  T* items_ = nullptr;
  i32 count_ = 0;
  i32 room_ = 0;
};

class Code : public HeapObject {
 public:
  ~Code();

  CodeTable<Op> ops;
  CodeTable<Target> targets;
  CodeTable<CallSite> sites;
  CodeTable<ElementSite> elements;
  CodeTable<LoopRecord> loops;
  CodeTable<SourcePosition> positions;
  CodeTable<Variable*> globals;   // the globals the code names (not owned)
  CodeTable<float> reals;
  CodeTable<String*> texts;       // owned

  // The pc of the entry at `pos` in `mode`, or -1 when it is not compiled.
  i32 entryAt(const SourcePosition& pos, EntryMode mode) const;
  // Records a compiled entry; false when memory runs out.
  bool addEntry(const SourcePosition& pos, EntryMode mode, i32 pc);
  // Text constant k.
  const String& text(i32 k) const { return *texts[k]; }
  // -1 when memory runs out.
  i32 addText(const char* s, i32 n);
  i32 addGlobal(Variable* v);
  // The loop record of a FOR whose body starts at `body` (`block`: right
  // after its keyword, -1 when not known), with its two ways out; -1 when
  // memory runs out.
  i32 addForLoop(const SourcePosition& body, i32 block);
  size_t bytes() const;

  // Where the block whose opening keyword ends at `block` (a file position)
  // ends: right after its closing keyword, as a block scan finds it. A scan
  // that meets a nested block it knows passes over it at once, so scans of
  // deeply nested blocks stay linear.
  bool blockEnd(i32 block, SourcePosition& out) const;
  void addBlockEnd(i32 block, const SourcePosition& end);

 private:
  struct Entry {
    u32 key;  // file position * 8 + mode
    i32 pc;   // -1: free
  };
  // Open addressing by position and mode.
  Entry* entries_ = nullptr;
  i32 entryRoom_ = 0;
  i32 entryCount_ = 0;
  bool growEntries();
  struct BlockEnd {
    i32 block;  // -1: free
    SourcePosition end;
  };
  BlockEnd* blockEnds_ = nullptr;
  i32 blockRoom_ = 0;
  i32 blockCount_ = 0;
};


}  // namespace zarn
