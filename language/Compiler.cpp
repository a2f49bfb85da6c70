#include "language/Compiler.h"

#include <cstdint>
#include <cstdlib>

#include "core/Variable.h"
#include "language/EndOfStatement.h"
#include "language/Subroutine.h"
#include "platform/Stack.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"
#include "runner/ScriptRunner.h"

namespace zarn {

namespace {

// Machine stack kept free while compiling nested expressions: past it an
// expression is too deep, and running it reports "Out of stack space".
constexpr size_t kStackReserve = 2048;

// Registers 0 and 1 of every body: the scratch value (right sides and call
// values of the body, never cleared) and the conditions.
constexpr int kScratch = 0;
constexpr int kCondition = 1;
constexpr int kMaxRegisters = 16000;

// What an empty operand "()" gives when it is the first operand written to
// a register: the register's value before (kKeep), nothing (kFresh), or the
// value of another register (kCopy: the previous argument of a call).
enum Start : u8 { kFresh, kKeep, kCopy };

struct Slot {
  int reg;
  Start start;
  int from;          // kCopy: that register
  bool written = false;
  // The right operand of a level folded into its operator's op: the value
  // the register would hold (an integer, or the local of a slot) is put
  // there only if an empty operand "()" asks for it.
  enum Pending : u8 { kNone, kInteger, kLocal } pending = kNone;
  i32 pendingValue = 0;
};

// A reference as read: a bare name, a name with one element (name[index],
// the index in `index`), or a text built in register `text`.
struct Reference {
  enum Kind { kName, kElement, kText } kind = kName;
  String name;
  int index = -1;
  int text = -1;
};

class Compiler {
 public:
  Compiler(Interpreter& in, Code& code, Subroutine* sub)
      : in_(in), lx_(in.reader()), code_(code), sub_(sub), nextReg_(2), maxReg_(2) {}

  bool ok() const { return !noMemory_; }
  i16 registers() const { return (i16)maxReg_; }

  // Statements from the reader's position, until the sequence can go no
  // further (end of body, a jump, a trap) or reaches compiled code.
  void statements();
  // The start of an entry in `mode` other than kStatements.
  bool entryStart(EntryMode mode);
  // An initialiser into the alias register 0.
  void initialiser();
  // The reference of a definition, its text into register 0.
  void definitionReference();

 private:
  // Emitting.
  i32 pc() const { return code_.ops.count(); }
  void emit(u8 op, int a = 0, int b = 0, i32 c = 0) {
    if (code_.ops.add(Op{op, (u16)a, (u16)b, c}) < 0) noMemory_ = true;
  }
  i32 text(const char* s, i32 n) {
    const i32 k = code_.addText(s, n);
    if (k < 0) noMemory_ = true;
    return k < 0 ? 0 : k;
  }
  i32 text(const String& s) { return text(s.c_str(), s.length()); }
  i32 add(i32 k) {
    if (k < 0) noMemory_ = true;
    return k < 0 ? 0 : k;
  }
  // A trap with the current line; the sequence ends.
  bool trap(u16 code, const char* argument = nullptr) {
    i32 t = -1;
    if (argument) {
      i32 n = 0;
      while (argument[n]) ++n;
      t = text(argument, n);
    }
    emit(OP_TRAP, code, 0, t);
    return false;
  }
  bool trapToken(u16 code) { return trap(code, lx_.text().c_str()); }
  // A target from here; `block` the position right after the keyword that
  // opened the block its scan looks for the end of (-1: not known).
  i32 target(ScanKind scan, EntryMode after, i32 block = -1) {
    Target t;
    lx_.tell(t.from);
    t.scan = scan;
    t.after = after;
    t.pc = -1;
    t.block = block;
    return add(code_.targets.add(t));
  }
  i32 targetAt(const SourcePosition& from, ScanKind scan, EntryMode after, i32 block = -1) {
    return add(code_.targets.add(Target{from, scan, after, -1, block}));
  }

  // Registers, in stack order.
  int allocReg() {
    if (nextReg_ >= kMaxRegisters) {
      tooDeep_ = true;
      return kMaxRegisters - 1;
    }
    const int r = nextReg_++;
    if (nextReg_ > maxReg_) maxReg_ = nextReg_;
    return r;
  }
  void freeTo(int r) { nextReg_ = r; }

  // An op that wrote register `reg`: while an initialiser or a FOR start is
  // computed into its variable, each result goes there at once.
  void wrote(Slot& s) {
    s.written = true;
    if (s.reg == eagerReg_) emit(OP_SETTLE, s.reg);
  }
  bool tooDeep() {
    if (!tooDeep_ && stackRemaining() > kStackReserve) return false;
    tooDeep_ = false;
    trap(ERR_OUT_OF_STACK);
    return true;
  }

  // The end-of-statement rule, with the current token: the statement may
  // end here or after one more token; then the rest of the line is skipped.
  bool expectEnd() { return ReadEndOfStatement(lx_) || trapToken(ERR_UNEXPECTED); }

  // Expressions. Each level is entered with the first token of its operand
  // current and leaves the token after it current.
  bool expression(Slot& s, bool required, bool& none);
  bool logical(Slot& s);
  bool comparison(Slot& s);
  bool additive(Slot& s);
  bool multiplicative(Slot& s);
  bool unary(Slot& s);
  bool parenthesized(Slot& s);
  bool operand(Slot& s);
  bool emptyOperand(Slot& s);
  // The operator's op for l op r, r's ops starting at `start`.
  bool applyOperator(TokenCode op, Slot& l, Slot& r, i32 start);

  // References and calls.
  bool reference(Reference& ref);
  bool indexPart(int& reg);
  bool readReference(Reference& ref, Slot& s);
  bool assign(Reference& ref, int value);
  bool referenceText(Reference& ref);
  bool call(Reference& ref, Slot& s);
  bool arguments(int base, i32& count);
  // Where a bare name lives: a slot (>= 0) or a global (-1 - index);
  // kByText when it is found by its text at run time.
  static constexpr i32 kByText = INT32_MIN;
  i32 nameLocation(const String& name);

  // Statements; false when the sequence ends with the statement.
  bool statement(bool& checkEnd);
  bool identifierStatement(bool& checkEnd);
  bool ifStatement();
  bool whileStatement();
  bool forStatement();
  bool condition(Start start, bool then);

  Interpreter& in_;
  Lexer& lx_;
  Code& code_;
  Subroutine* sub_;  // null for an initialiser
  int nextReg_;
  int maxReg_;
  int eagerReg_ = -1;
  bool noMemory_ = false;
  bool tooDeep_ = false;
};

// ---------------------------------------------------------------- expressions

// expression: reads its first token; at an end of statement, required gives
// error 6, else `none` is set and nothing is compiled. Pushes back the token
// after the expression.
bool Compiler::expression(Slot& s, bool required, bool& none) {
  none = false;
  lx_.nextToken();
  if (endsStatement(lx_.code())) {
    if (required) return trap(ERR_EXPECTED, "expression");
    none = true;
    return true;
  }
  if (!logical(s)) return false;
  if (lx_.code() != TK_NONE) lx_.ungetToken();
  return true;
}

bool Compiler::emptyOperand(Slot& s) {
  if (s.pending != Slot::kNone) {
    if (s.pending == Slot::kInteger)
      emit(OP_INT, s.reg, 0, s.pendingValue);
    else
      emit(OP_GET_LOCAL, s.reg, s.pendingValue);
    s.pending = Slot::kNone;
  }
  if (!s.written) {
    if (s.start == kFresh) {
      emit(OP_EMPTY, s.reg);
    } else if (s.start == kCopy) {
      emit(OP_MOVE, s.reg, s.from);
    }
    if (s.start != kKeep || s.reg == eagerReg_) wrote(s);
    s.written = true;
  }
  return true;  // ")" stays current
}

bool Compiler::operand(Slot& s) {
  switch (lx_.code()) {
    case TK_INTEGER:
      emit(OP_INT, s.reg, 0, lx_.integerValue());
      wrote(s);
      lx_.nextToken();
      return true;
    case TK_REAL: {
      const float x = toStoredReal(std::strtod(lx_.text().c_str(), nullptr));
      emit(OP_REAL, s.reg, 0, add(code_.reals.add(x)));
      wrote(s);
      lx_.nextToken();
      return true;
    }
    case TK_STRING:
      emit(OP_TEXT, s.reg, 0, text(lx_.text()));
      wrote(s);
      lx_.nextToken();
      return true;
    case TK_IDENTIFIER: {
      const int mark = nextReg_;
      Reference ref;
      if (!reference(ref)) return false;
      bool ok;
      if (lx_.code() == TK_LPAREN) {
        ok = call(ref, s);
        if (ok) lx_.nextToken();
      } else {
        ok = readReference(ref, s);
      }
      freeTo(mark);
      return ok;
    }
    case TK_RPAREN:
      return emptyOperand(s);
    default:
      return trap(ERR_EXPECTED, "expression");
  }
}

bool Compiler::parenthesized(Slot& s) {
  if (lx_.code() != TK_LPAREN) return operand(s);
  if (tooDeep()) return false;
  lx_.nextToken();
  if (!logical(s)) return false;
  if (lx_.code() != TK_RPAREN) return trap(ERR_EXPECTED, ")");
  lx_.nextToken();
  return true;
}

bool Compiler::unary(Slot& s) {
  const TokenCode sign = lx_.code();
  if (sign & TK_SIGN) lx_.nextToken();
  if (!parenthesized(s)) return false;
  if (sign == TK_MINUS) {
    emit(OP_NEG, s.reg);
    wrote(s);
  }
  return true;
}

bool Compiler::applyOperator(TokenCode op, Slot& l, Slot& r, i32 start) {
  u8 code;
  switch (op) {
    case TK_PLUS: code = OP_ADD; break;
    case TK_MINUS: code = OP_SUB; break;
    case TK_MUL: code = OP_MUL; break;
    case TK_DIV: code = OP_DIV; break;
    case TK_MOD: code = OP_MOD; break;
    case TK_CONCAT: code = OP_CONCAT; break;
    case TK_BITAND: code = OP_BITAND; break;
    case TK_BITOR: code = OP_BITOR; break;
    case TK_BITXOR: code = OP_BITXOR; break;
    case TK_AND: code = OP_AND; break;
    case TK_OR: code = OP_OR; break;
    case TK_EQ: code = OP_EQ; break;
    case TK_NE: code = OP_NE; break;
    case TK_LT: code = OP_LT; break;
    case TK_GT: code = OP_GT; break;
    case TK_LE: code = OP_LE; break;
    default: code = OP_GE; break;
  }
  r.pending = Slot::kNone;
  // A right operand that is one integer or one local goes into the op.
  const Op* last = pc() == start + 1 ? &code_.ops[start] : nullptr;
  if (last && last->a == r.reg && code != OP_CONCAT && !noMemory_) {
    if (last->code == OP_INT) {
      r.pending = Slot::kInteger;
      r.pendingValue = last->c;
      u8 folded = OP_BINARY_INT;
      switch (code) {
        case OP_ADD: folded = OP_ADD_INT; break;
        case OP_SUB: folded = OP_SUB_INT; break;
        case OP_EQ: folded = OP_EQ_INT; break;
        case OP_NE: folded = OP_NE_INT; break;
        case OP_LT: folded = OP_LT_INT; break;
        case OP_GT: folded = OP_GT_INT; break;
        case OP_LE: folded = OP_LE_INT; break;
        case OP_GE: folded = OP_GE_INT; break;
        case OP_MUL: folded = OP_MUL_INT; break;
        case OP_DIV: folded = last->c != 0 ? OP_DIV_INT : OP_BINARY_INT; break;
        case OP_MOD: folded = last->c != 0 ? OP_MOD_INT : OP_BINARY_INT; break;
        default: break;
      }
      code_.ops[start] = Op{folded, (u16)l.reg, code, last->c};
    } else if (last->code == OP_GET_LOCAL) {
      r.pending = Slot::kLocal;
      r.pendingValue = last->b;
      code_.ops[start] = Op{OP_BINARY_LOCAL, (u16)l.reg, last->b, code};
    }
  }
  if (r.pending == Slot::kNone) emit(code, l.reg, r.reg);
  wrote(l);
  return true;
}

namespace {
bool isMultiplicative(TokenCode op) { return op == TK_MUL || op == TK_DIV || op == TK_MOD; }
bool isAdditive(TokenCode op) {
  return op == TK_PLUS || op == TK_MINUS || op == TK_CONCAT || op == TK_BITAND || op == TK_BITOR ||
         op == TK_BITXOR;
}
}  // namespace

// Each two-operand level evaluates its right operands into one register of
// its own, which keeps the previous right operand until the next is known.
bool Compiler::multiplicative(Slot& s) {
  if (!unary(s)) return false;
  TokenCode op = lx_.code();
  if (!isMultiplicative(op)) return true;
  const int mark = nextReg_;
  Slot r{allocReg(), kFresh, 0};
  do {
    lx_.nextToken();
    const i32 start = pc();
    if (!unary(r) || !applyOperator(op, s, r, start)) return false;
    op = lx_.code();
  } while (isMultiplicative(op));
  freeTo(mark);
  return true;
}

bool Compiler::additive(Slot& s) {
  if (!multiplicative(s)) return false;
  TokenCode op = lx_.code();
  if (!isAdditive(op)) return true;
  const int mark = nextReg_;
  Slot r{allocReg(), kFresh, 0};
  do {
    lx_.nextToken();
    const i32 start = pc();
    if (!multiplicative(r) || !applyOperator(op, s, r, start)) return false;
    op = lx_.code();
  } while (isAdditive(op));
  freeTo(mark);
  return true;
}

// One comparison at most: in a < b < c the second < is left current.
bool Compiler::comparison(Slot& s) {
  if (!additive(s)) return false;
  const TokenCode op = lx_.code();
  if (!(op & TK_COMPARE)) return true;
  const int mark = nextReg_;
  Slot r{allocReg(), kFresh, 0};
  lx_.nextToken();
  const i32 start = pc();
  if (!additive(r) || !applyOperator(op, s, r, start)) return false;
  freeTo(mark);
  return true;
}

// Both operands are always evaluated: a call on the right always runs.
bool Compiler::logical(Slot& s) {
  if (!comparison(s)) return false;
  TokenCode op = lx_.code();
  if (!(op & TK_LOGICAL)) return true;
  const int mark = nextReg_;
  Slot r{allocReg(), kFresh, 0};
  do {
    lx_.nextToken();
    const i32 start = pc();
    if (!comparison(r) || !applyOperator(op, s, r, start)) return false;
    op = lx_.code();
  } while (op & TK_LOGICAL);
  freeTo(mark);
  return true;
}

// ---------------------------------------------------------------- references

namespace {
bool hasDot(const String& s) {
  for (i32 i = 0; i < s.length(); ++i)
    if (s.c_str()[i] == '.') return true;
  return false;
}
bool continuesReference(TokenCode c) { return c == TK_IDENTIFIER || c == TK_INTEGER || c == TK_REAL; }
}  // namespace

// "[" current: the index expression into a new register, and "]"; leaves the
// token after "]" current.
bool Compiler::indexPart(int& reg) {
  if (tooDeep()) return false;
  reg = allocReg();
  Slot s{reg, kFresh, 0};
  bool none;
  if (!expression(s, true, none)) return false;
  if (lx_.nextToken() != TK_RBRACKET) return trap(ERR_EXPECTED, "]");
  lx_.nextToken();
  return true;
}

// reference -> identifier { "[" expression "]" { identifier | integer | real } }
// With the identifier current; leaves the token after the reference current.
bool Compiler::reference(Reference& ref) {
  if (!ref.name.assign(lx_.text())) {
    noMemory_ = true;
    return false;
  }
  if (lx_.nextToken() != TK_LBRACKET) return true;
  int index;
  if (!indexPart(index)) return false;
  const bool plain = !hasDot(ref.name);
  if (plain && lx_.code() != TK_LBRACKET && !continuesReference(lx_.code()) && sub_) {
    ref.kind = Reference::kElement;
    ref.index = index;
    return true;
  }
  // Any other: the reference's text, made as it runs.
  ref.kind = Reference::kText;
  ref.text = allocReg();
  const int textReg = ref.text;
  emit(OP_REF, textReg, 0, text(ref.name));
  for (;;) {
    emit(OP_REF_INDEX, textReg, index);
    freeTo(textReg + 1);
    while (continuesReference(lx_.code())) {
      emit(OP_REF_APPEND, textReg, 0, text(lx_.text()));
      lx_.nextToken();
    }
    if (lx_.code() != TK_LBRACKET) return true;
    if (!indexPart(index)) return false;
  }
}

i32 Compiler::nameLocation(const String& name) {
  if (hasDot(name)) return kByText;
  const bool isMain = sub_->isMain;
  LocalName* local = static_cast<LocalName*>(sub_->localNames.findByName(name.c_str()));
  Variable* global = static_cast<Variable*>(in_.globals.findByName(name.c_str()));
  if (local && local->slot < sub_->parameterCount) {
    // The first call of main has no parameters: there, a global of a
    // parameter's name is the global; in a call of main, the parameter.
    if (!isMain) return local->slot;
    if (global) return kByText;
    return local->slot;
  }
  if (global) return -1 - add(code_.addGlobal(global));
  if (!local && !(local = sub_->addLocalName(name.c_str()))) {
    noMemory_ = true;
    return 0;
  }
  return local->slot;
}

// The reference as one text in a register (for a call, or a name read as a
// text); a name's text is a constant.
bool Compiler::referenceText(Reference& ref) {
  if (ref.kind == Reference::kText) return true;
  const int reg = allocReg();
  emit(OP_REF, reg, 0, text(ref.name));
  if (ref.kind == Reference::kElement) emit(OP_REF_INDEX, reg, ref.index);
  ref.kind = Reference::kText;
  ref.text = reg;
  return true;
}

bool Compiler::readReference(Reference& ref, Slot& s) {
  if (!sub_) {
    // An initialiser: no call runs yet, a reference names a global or
    // constant defined before, or nothing.
    referenceText(ref);
    emit(OP_GET_INITIAL, s.reg, ref.text);
    wrote(s);
    return true;
  }
  switch (ref.kind) {
    case Reference::kName: {
      const i32 where = nameLocation(ref.name);
      if (where >= 0)
        emit(OP_GET_LOCAL, s.reg, where);
      else if (where == kByText) {
        referenceText(ref);
        emit(OP_GET_REF, s.reg, ref.text);
      } else
        emit(OP_GET_GLOBAL, s.reg, 0, -1 - where);
      break;
    }
    case Reference::kElement: {
      const i32 where = nameLocation(ref.name);
      if (where == kByText) {
        referenceText(ref);
        emit(OP_GET_REF, s.reg, ref.text);
        break;
      }
      emit(OP_GET_ELEMENT, s.reg, ref.index, add(code_.elements.add(ElementSite{where, text(ref.name)})));
      break;
    }
    case Reference::kText:
      emit(OP_GET_REF, s.reg, ref.text);
      break;
  }
  wrote(s);
  return true;
}

bool Compiler::assign(Reference& ref, int value) {
  switch (ref.kind) {
    case Reference::kName: {
      const i32 where = nameLocation(ref.name);
      if (where >= 0)
        emit(OP_SET_LOCAL, value, where);
      else if (where == kByText) {
        referenceText(ref);
        emit(OP_SET_REF, value, ref.text);
      } else
        emit(OP_SET_GLOBAL, value, 0, -1 - where);
      return true;
    }
    case Reference::kElement: {
      const i32 where = nameLocation(ref.name);
      if (where == kByText) {
        referenceText(ref);
        emit(OP_SET_REF, value, ref.text);
        return true;
      }
      emit(OP_SET_ELEMENT, value, ref.index, add(code_.elements.add(ElementSite{where, text(ref.name)})));
      return true;
    }
    case Reference::kText:
      emit(OP_SET_REF, value, ref.text);
      return true;
  }
  return true;
}

// arguments -> [ expression { "," expression } [ "," ] ] ")", with "(" current;
// leaves ")" current. Argument k goes to register base + k; an empty
// operand "()" at its start gives the argument before.
bool Compiler::arguments(int base, i32& count) {
  count = 0;
  if (lx_.nextToken() == TK_RPAREN) return true;
  for (;;) {
    lx_.ungetToken();
    const int reg = allocReg();
    if (reg != base + count) tooDeep_ = true;
    Slot s{reg, count == 0 ? kFresh : kCopy, reg - 1};
    bool none;
    if (!expression(s, true, none)) return false;
    freeTo(reg + 1);
    ++count;
    const TokenCode c = lx_.nextToken();
    if (c == TK_RPAREN) return true;
    if (c != TK_COMMA) return trapToken(ERR_UNEXPECTED);
    if (lx_.nextToken() == TK_RPAREN) return true;
  }
}

// A call with "(" current, its value into `s`; leaves ")" current. The
// callee is found before any argument is evaluated.
bool Compiler::call(Reference& ref, Slot& s) {
  if (tooDeep()) return false;
  Subroutine* sub = nullptr;
  const BuiltinEntry* builtin = nullptr;
  if (ref.kind == Reference::kName) {
    sub = findSubroutine(in_, ref.name.c_str());
    if (!sub) builtin = in_.findBuiltin(ref.name.c_str());
    if (!sub && !builtin) return trap(ERR_SUB_NOT_FOUND, ref.name.c_str());
  } else {
    referenceText(ref);
    emit(OP_FIND_CALLEE, ref.text);
  }
  const int base = nextReg_;
  i32 count;
  if (!arguments(base, count)) return false;
  if (tooDeep()) return false;
  if (sub && count != sub->parameterCount) return trap(ERR_WRONG_ARG_COUNT, sub->name().c_str());
  if (builtin && !TakesArgumentCount(*builtin, count))
    return trap(ERR_WRONG_ARG_COUNT, builtin->name);
  const i32 site = add(code_.sites.add(CallSite{sub, builtin, count, text(ref.name), ref.text}));
  if (ref.kind == Reference::kText) {
    // The name register is the one before the arguments.
    emit(OP_CALL_FOUND, s.reg, base, site);
  } else {
    emit(sub ? OP_CALL : OP_CALL_BUILTIN, s.reg, base, site);
  }
  wrote(s);
  freeTo(base);
  return true;
}

// ---------------------------------------------------------------- statements

// A condition and the rest of its statement: THEN or the end of the line
// when `then`; then nothing more on the line.
bool Compiler::condition(Start start, bool then) {
  Slot s{kCondition, start, 0};
  bool none;
  if (!expression(s, true, none)) return false;
  if (then && lx_.nextToken() != TK_THEN && !endsStatement(lx_.code())) return trap(ERR_EXPECTED, "THEN");
  return expectEnd();
}

bool Compiler::ifStatement() {
  if (!condition(kFresh, true)) return false;
  emit(OP_JUMPF_T, kCondition, 0, target(kScanBranch, kElseIf));
  return true;
}

bool Compiler::whileStatement() {
  SourcePosition at;
  lx_.tell(at);
  emit(OP_WHILE, 0, 0, add(code_.positions.add(at)));
  if (!code_.addEntry(at, kWhileCondition, pc())) noMemory_ = true;
  emit(OP_LINE, 0, 0, lx_.line());
  if (!condition(kFresh, false)) return false;
  emit(OP_LOOPF_T, kCondition, 0, target(kScanWhileEnd, kAfterToken, at.filePos));
  return true;
}

// FOR name = expression TO expression
bool Compiler::forStatement() {
  SourcePosition keyword;
  lx_.tell(keyword);
  if (lx_.nextToken() != TK_IDENTIFIER) return trap(ERR_EXPECTED, "variable");
  String name;
  if (!name.assign(lx_.text())) {
    noMemory_ = true;
    return false;
  }
  // The start is computed straight into the counter, through an alias.
  const int counter = allocReg();
  const i32 where = nameLocation(name);
  if (where >= 0) {
    emit(OP_FOR_LOCAL, counter, where);
  } else if (where == kByText) {
    const int t = allocReg();
    emit(OP_REF, t, 0, text(name));
    emit(OP_FOR_REF, counter, t);
  } else {
    emit(OP_FOR_GLOBAL, counter, 0, -1 - where);
  }
  if (lx_.nextToken() != TK_EQ) return trap(ERR_EXPECTED, "=");
  const int outerEager = eagerReg_;
  eagerReg_ = counter;
  Slot start{counter, kKeep, 0};
  bool none;
  const bool started = expression(start, true, none);
  eagerReg_ = outerEager;
  if (!started) return false;
  if (lx_.nextToken() != TK_TO) return trap(ERR_EXPECTED, "TO");
  const int limit = allocReg();
  Slot s{limit, kFresh, 0};
  if (!expression(s, true, none)) return false;
  emit(OP_FOR_LIMIT, limit);
  if (!expectEnd()) return false;
  SourcePosition body;
  lx_.tell(body);
  emit(OP_FOR_TEST, 0, 0, add(code_.addForLoop(body, keyword.filePos)));
  freeTo(2);
  return true;
}

// identifier statement -> label ":" | reference "(" arguments ")" | reference "=" expression
bool Compiler::identifierStatement(bool& checkEnd) {
  Reference ref;
  if (!reference(ref)) return false;
  switch (lx_.code()) {
    case TK_COLON:
      checkEnd = false;  // another statement may follow on the line
      return true;
    case TK_LPAREN: {
      Slot s{kScratch, kKeep, 0, true};
      return call(ref, s);
    }
    case TK_EQ: {
      // The right side first; then the variable is found (or made).
      Slot s{kScratch, kKeep, 0};
      bool none;
      if (!expression(s, true, none)) return false;
      return assign(ref, kScratch);
    }
    default:
      return trap(ERR_SYNTAX);
  }
}

// One statement, its first token current. False when the sequence ends
// with it; `checkEnd` false when the end-of-statement test is not made.
bool Compiler::statement(bool& checkEnd) {
  checkEnd = true;
  switch (lx_.code()) {
    case TK_IDENTIFIER:
      return identifierStatement(checkEnd);
    case TK_END:
      lx_.nextToken();
      if (lx_.code() == TK_SUB) {
        if (!expectEnd()) return false;
        emit(OP_END);
        return false;
      }
      if (lx_.code() != TK_IF) return trapToken(ERR_UNEXPECTED);
      return true;
    case TK_GOTO: {
      if (lx_.nextToken() != TK_IDENTIFIER) return trap(ERR_EXPECTED, "label");
      Label* label = static_cast<Label*>(sub_->labels.findByName(lx_.text().c_str()));
      if (!label) return trapToken(ERR_LABEL_NOT_FOUND);
      emit(OP_JUMP_T, 0, 0, targetAt(label->position, kNoScan, kSkipLine));
      return false;
    }
    case TK_RETURN: {
      const int reg = allocReg();
      Slot s{reg, kFresh, 0};
      bool none;
      if (!expression(s, false, none) || !expectEnd()) return false;
      if (none)
        emit(OP_END);
      else
        emit(OP_RETURN, reg);
      return false;
    }
    case TK_IF:
      return ifStatement();
    case TK_ELSEIF:
    case TK_ELSE:
      // Reached after a branch ran: past the END IF of the block.
      emit(OP_JUMP_T, 0, 0, target(kScanEndIf, kAfterToken));
      return false;
    case TK_WHILE:
      return whileStatement();
    case TK_WEND:
      emit(OP_WEND);
      return false;
    case TK_FOR:
      return forStatement();
    case TK_NEXT:
      // Nothing may follow NEXT; a loop that ends goes on after the NEXT
      // where its scan ends, one whose counter is gone after this one.
      if (!expectEnd()) return false;
      // The checks before the statement and the NEXT in one op.
      if (pc() > 0 && code_.ops[pc() - 1].code == OP_STMT)
        code_.ops[pc() - 1].code = OP_STMT_NEXT;
      else
        emit(OP_NEXT);
      checkEnd = false;
      return true;
    case TK_EXITLOOP: {
      emit(OP_EXITLOOP, 0, 0, text(lx_.text()));
      if (!expectEnd()) return false;
      LoopRecord exits;
      lx_.tell(exits.body);
      exits.skip = targetAt(exits.body, kScanWhileEnd, kAfterToken);
      exits.done = targetAt(exits.body, kScanForEnd, kAfterToken);
      emit(OP_EXIT_JUMP, 0, 0, add(code_.loops.add(exits)));
      return false;
    }
    case TK_COMMENT:
      lx_.skipLine();
      return true;
    case TK_EOL:
      return true;
    default:
      return trap(ERR_SYNTAX);
  }
}

// Statements without ops of their own (empty lines, comment lines) are
// counted into the STMT op of the statement after them: the checks before a
// statement run once for them all, and the statement budget counts each.
void Compiler::statements() {
  u16 quiet = 0;        // such statements since the last op
  SourcePosition first;  // where the first of them starts
  for (;;) {
    if (noMemory_) return;
    SourcePosition at;
    lx_.dropPushBack();
    lx_.tell(at);
    const i32 known = code_.entryAt(at, kStatements);
    if (known >= 0) {
      emit(OP_JUMP, 0, 0, known);
      return;
    }
    const i32 start = pc();
    if (!code_.addEntry(at, kStatements, start)) {
      noMemory_ = true;
      return;
    }
    if (lx_.nextToken() == TK_EOF) {
      emit(OP_END);
      return;
    }
    if (quiet == 0) first = at;
    const TokenCode code = lx_.code();
    if ((code == TK_EOL || code == TK_COMMENT) && quiet < 0x3FFF) {
      if (code == TK_COMMENT) lx_.skipLine();
      ++quiet;
      continue;
    }
    // The statement's line for errors, the statements it counts, and where
    // the first of them starts (for going on in a rewritten script).
    emit(OP_STMT, lx_.line(), (quiet + 1) | (first.lineAdvancePending ? kStatementPending : 0), first.filePos);
    quiet = 0;
    bool checkEnd;
    freeTo(2);
    if (!statement(checkEnd)) return;
    if (!checkEnd) continue;
    if (lx_.code() == TK_EOL) {
      lx_.dropPushBack();
      continue;
    }
    if (!expectEnd()) return;
  }
}

bool Compiler::entryStart(EntryMode mode) {
  switch (mode) {
    case kStatements:
      return true;
    case kSkipLine:
      lx_.skipLine();
      lx_.dropPushBack();
      return true;
    case kAfterToken:
      // The keyword the scan ended at was just read: the next token must
      // end the statement.
      emit(OP_LINE, 0, 0, lx_.line());
      return ReadEndAfterLastToken(lx_) || trapToken(ERR_UNEXPECTED);
    case kElseIf:
      emit(OP_LINE, 0, 0, lx_.line());
      if (!condition(kKeep, true)) return false;
      emit(OP_JUMPF_T, kCondition, 0, target(kScanBranch, kElseIf));
      return true;
    case kWhileCondition: {
      SourcePosition at;
      lx_.tell(at);
      emit(OP_LINE, 0, 0, lx_.line());
      if (!condition(kFresh, false)) return false;
      emit(OP_LOOPF_T, kCondition, 0, target(kScanWhileEnd, kAfterToken, at.filePos));
      return true;
    }
  }
  return true;
}

void Compiler::definitionReference() {
  emit(OP_LINE, 0, 0, lx_.line());
  Reference ref;
  if (!reference(ref)) return;
  referenceText(ref);
  emit(OP_MOVE, 0, ref.text);
  emit(OP_END);
  if (lx_.code() != TK_NONE) lx_.ungetToken();
}

void Compiler::initialiser() {
  emit(OP_LINE, 0, 0, lx_.line());
  eagerReg_ = 0;
  Slot s{0, kKeep, 0};
  bool none;
  if (expression(s, true, none)) emit(OP_END);
}

// ---------------------------------------------------------------- scans

// The scan for the close of a block: depth counting of `open` and `close`
// (close after END when `closeAfterEnd`), never past END SUB. True with the
// close current. A nested block whose end `code` knows is passed over at
// once; the ends of nested blocks found on the way are noted there.
bool skipBlock(Lexer& lx, Code& code, TokenCode open, TokenCode close, bool closeAfterEnd) {
  int depth = 1;
  CodeTable<i32> opened;  // where the nested blocks open, innermost last
  bool noting = true;     // false once a position could not be kept
  while (depth > 0) {
    const TokenCode c = lx.nextToken();
    if (c == TK_EOF) break;
    bool closed = false;
    if (c == open) {
      SourcePosition at, end;
      lx.tell(at);
      if (code.blockEnd(at.filePos, end)) {
        lx.seek(end);
        continue;
      }
      ++depth;
      if (noting && opened.add(at.filePos) < 0) noting = false;
    } else if (!closeAfterEnd && c == close) {
      --depth;
      closed = true;
    } else if (c == TK_END) {
      const TokenCode after = lx.nextToken();
      if (after == TK_SUB) break;
      if (closeAfterEnd && after == close) {
        --depth;
        closed = true;
      }
    } else if (c == TK_COMMENT) {
      lx.skipLine();
    }
    if (closed && depth > 0 && noting) {
      SourcePosition end;
      lx.tell(end);
      code.addBlockEnd(opened[depth - 1], end);
      opened.truncate(depth - 1);
    }
  }
  return depth == 0;
}

// The next branch of an IF block at its own depth: ELSEIF or ELSE current,
// or END IF (its IF current, TK_IF returned); 0 when END SUB or the end of
// the file comes first.
TokenCode nextBranch(Lexer& lx, Code& code) {
  for (;;) {
    const TokenCode c = lx.nextToken();
    if (c == TK_EOF) return 0;
    if (c == TK_IF) {
      SourcePosition at, end;
      lx.tell(at);
      if (code.blockEnd(at.filePos, end)) {
        lx.seek(end);
        continue;
      }
      if (!skipBlock(lx, code, TK_IF, TK_IF, true)) return 0;
      lx.tell(end);
      code.addBlockEnd(at.filePos, end);
    } else if (c == TK_ELSEIF || c == TK_ELSE) {
      return c;
    } else if (c == TK_END) {
      const TokenCode after = lx.nextToken();
      if (after == TK_SUB) return 0;
      if (after == TK_IF) return TK_IF;
    } else if (c == TK_COMMENT) {
      lx.skipLine();
    }
  }
}

}  // namespace

bool ScanForTarget(Interpreter& in, Code& code, const Target& t, SourcePosition& at, EntryMode& mode,
                   bool report) {
  Lexer& lx = in.reader();
  lx.seek(t.from);
  lx.dropPushBack();
  mode = t.after;
  switch (t.scan) {
    case kNoScan:
      at = t.from;
      return true;
    case kScanWhileEnd:
      if (!skipBlock(lx, code, TK_WHILE, TK_WEND, false)) {
        if (report) reportError(in, ERR_EXPECTED, lx.line(), "WEND");
        return false;
      }
      break;
    case kScanForEnd:
      if (!skipBlock(lx, code, TK_FOR, TK_NEXT, false)) {
        if (report) reportError(in, ERR_EXPECTED, lx.line(), "NEXT");
        return false;
      }
      break;
    case kScanEndIf:
      if (!skipBlock(lx, code, TK_IF, TK_IF, true)) {
        if (report) reportError(in, ERR_IF_WITHOUT_END_IF, lx.line(), nullptr);
        return false;
      }
      break;
    case kScanBranch:
      switch (nextBranch(lx, code)) {
        case TK_ELSEIF:
          mode = kElseIf;
          break;
        case TK_ELSE:
        case TK_IF:
          mode = kAfterToken;
          break;
        default:
          if (report) reportError(in, ERR_IF_WITHOUT_END_IF, lx.line(), nullptr);
          return false;
      }
      break;
  }
  lx.tell(at);
  if (t.block >= 0 && t.scan != kScanBranch) code.addBlockEnd(t.block, at);
  return true;
}

i32 CompileEntry(Interpreter& in, Code& code, Subroutine& sub, const SourcePosition& pos, EntryMode mode) {
  const i32 known = code.entryAt(pos, mode);
  if (known >= 0) return known;
  Lexer& lx = in.reader();
  lx.seek(pos);
  lx.dropPushBack();
  Compiler c(in, code, &sub);
  const i32 start = code.ops.count();
  if (mode != kStatements && !code.addEntry(pos, mode, start)) return -1;
  if (c.entryStart(mode)) c.statements();
  // Out of memory: the script stops here, with the code as it is.
  if (!c.ok()) return -1;
  if (c.registers() > sub.registerCount) sub.registerCount = c.registers();
  return start;
}

i32 CompileInitialiser(Interpreter& in, Code& code, i16& registers, bool reference) {
  Compiler c(in, code, nullptr);
  const i32 start = code.ops.count();
  if (reference)
    c.definitionReference();
  else
    c.initialiser();
  if (!c.ok()) return -1;
  registers = c.registers();
  return start;
}

}  // namespace zarn
