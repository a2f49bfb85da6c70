#include "language/References.h"

#include "core/Decimal.h"
#include "core/Variable.h"
#include "language/EndOfStatement.h"
#include "language/Register.h"
#include "language/Vm.h"
#include "language/Subroutine.h"
#include "language/Temporaries.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

namespace {

// Finds the member `name` of `owner` or makes it (Variable::member).
Variable* findOrCreateMember(Interpreter& in, Variable& owner, const char* name, const u32* knownHash = nullptr) {
  bool outOfMemoryMet = false;
  Variable* v = owner.member(name, knownHash, true, outOfMemoryMet);
  if (!v) outOfMemory(in);
  return v;
}

// A local of the running call, else a global, else a new local; `slot`
// gets the local's slot, -1 for a global. Every global is defined before the
// first subroutine is declared, so a name's variable ready in a kept frame
// is never one a global would take.
Variable* lookupOrCreateLocal(Interpreter& in, CallFrame& frame, const char* name, i32& slot) {
  slot = -1;
  Subroutine* sub = static_cast<Subroutine*>(const_cast<void*>(frame.owner));
  LocalName* local = static_cast<LocalName*>(sub->localNames.findByName(name));
  Variable* v = local ? frame.slot(local->slot) : nullptr;
  if (!v && (v = static_cast<Variable*>(in.globals.findByName(name)))) return v;
  if (!v && (!(local = local ? local : sub->addLocalName(name)) || !(v = frame.makeSlot(local->slot)))) {
    outOfMemory(in);
    return nullptr;
  }
  slot = local->slot;
  return v;
}

// The first component of a reference, zero-terminated: on the stack when
// short, else in a String.
class HeadText {
 public:
  bool set(const char* s, i32 n) {
    if (n < (i32)sizeof small_) {
      for (i32 i = 0; i < n; ++i) small_[i] = s[i];
      small_[n] = 0;
      text_ = small_;
      return true;
    }
    if (!long_.assign(s, n)) return false;
    text_ = long_.c_str();
    return true;
  }
  const char* c_str() const { return text_; }

 private:
  char small_[128];
  String long_;
  const char* text_ = small_;
};

// Where the first component of a reference ends: the first dot, or an
// opening bracket that is not the first character; -1 for none.
i32 componentEnd(const char* s, i32 n) {
  for (i32 i = 0; i < n; ++i)
    if (s[i] == '.' || (s[i] == '[' && i > 0)) return i;
  return -1;
}

// The reference `s` (zero-terminated, `n` long) followed component by
// component: from the members of `base`, or without a base from a variable
// of the running call. With `make`, each component missing is made; without,
// nothing is made, the first component is a global, and a component missing
// gives `out` null.
int resolvePath(Interpreter& in, Variable* base, const char* s, i32 n, bool make, Variable*& out) {
  for (;;) {
    const i32 stop = componentEnd(s, n);
    if (stop == 0) {
      reportErrorHere(in, ERR_SYNTAX);
      return 0;
    }
    HeadText head;  // the last component is its own head
    if (stop > 0 && !head.set(s, stop)) return outOfMemory(in);
    const char* name = stop > 0 ? head.c_str() : s;
    Variable* v;
    if (base) {
      bool outOfMemoryMet = false;
      v = base->member(name, nullptr, make, outOfMemoryMet);
      if (!v && (make || outOfMemoryMet)) return outOfMemory(in);
    } else if (make) {
      i32 slot;
      v = lookupOrCreateLocal(in, *static_cast<CallFrame*>(in.callStack.last()), name, slot);
    } else {
      v = static_cast<Variable*>(in.globals.findByName(name));
    }
    if (!v || stop < 0) {
      out = v;
      return v || !make;
    }
    base = v;
    const i32 skip = s[stop] == '.' ? stop + 1 : stop;
    s += skip;
    n -= skip;
  }
}

// The element [index] of `array`, made when missing; null (reported) when
// memory runs out.
Variable* IntegerElement(Interpreter& in, Variable& array, i32 index) {
  char name[kElementNameSize];
  ElementName(index, name);
  const u32 hash = index >= 0 ? (u32)index : ObjectList::nameHash(name);
  return findOrCreateMember(in, array, name, &hash);
}

}  // namespace

int ResolveMembers(Interpreter& in, Variable& base, const char* path, Variable*& out) {
  i32 n = 0;
  while (path[n]) ++n;
  return resolvePath(in, &base, path, n, true, out);
}

int ResolveVariable(Interpreter& in, const char* s, i32 n, Variable*& out) {
  return in.callStack.last() && resolvePath(in, nullptr, s, n, true, out);
}

int ResolveVariable(Interpreter& in, const String& text, Variable*& out) {
  return ResolveVariable(in, text.c_str(), text.length(), out);
}

int ReadInitialiserReference(Interpreter& in, const String& text, Variable& target) {
  Variable* v = nullptr;
  if (!resolvePath(in, nullptr, text.c_str(), text.length(), false, v)) return 0;
  if (!v) {
    target.setEmpty();
    return 1;
  }
  // The variable being defined may be v or lie in it (GLOBAL p.q = p):
  // copying into it is safe while DefineGlobal watches it.
  target.copyFrom(*v);
  return 1;
}

int ResolveElement(Interpreter& in, const String& name, const Variable* index, Variable*& out) {
  String text, indexText;
  if (!text.assign(name) || (index && !index->toString(indexText))) return outOfMemory(in);
  const i16 before = text.length();
  text.appendChar('[').append(indexText).appendChar(']');
  if (text.length() != before + indexText.length() + 2) return outOfMemory(in);
  return ResolveVariable(in, text, out);
}

int ReadIntegerElement(Interpreter& in, Variable& array, i32 index, Reg& r) {
  ElementValue plain;
  switch (array.readElement(index, plain)) {
    case Variable::kElementInRun: {
      if (plain.type == VT_INTEGER && !r.alias) {
        r.setInt(plain.value.i);
        return 1;
      }
      Variable* p = r.place();
      if (!p) return outOfMemory(in);
      if (plain.type == VT_INTEGER)
        p->setInt(plain.value.i);
      else if (plain.type == VT_REAL)
        p->setReal(plain.value.f);
      else
        p->setEmpty();
      return 1;
    }
    case Variable::kElementNoMemory:
      return outOfMemory(in);
    case Variable::kElementInList:
      break;
  }
  Variable* element = IntegerElement(in, array, index);
  return element && (r.take(*element) || outOfMemory(in));
}

int WriteIntegerElement(Interpreter& in, Variable& array, i32 index, const Variable& value) {
  switch (array.writeElement(index, value)) {
    case Variable::kElementInRun: return 1;  // an element is never a constant
    case Variable::kElementNoMemory: return outOfMemory(in);
    case Variable::kElementInList: break;
  }
  Variable* v = IntegerElement(in, array, index);
  if (!v) return 0;
  if (v->isConstant()) return fail(in, ERR_ASSIGN_CONSTANT);
  v->copyFrom(value);
  return 1;
}

// definition -> (CONST | GLOBAL) reference "=" expression
//
// The reference is read as the compiler reads one, as a text; its index
// expressions run now.
int DefineGlobal(Interpreter& in, u16 keyword) {
  Lexer& lx = in.reader();
  if (lx.nextToken() != TK_IDENTIFIER) {
    reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
    return 0;
  }
  String text;
  if (!RunInitialiserReference(in, text)) return 0;
  const char* s = text.c_str();
  const i32 stop = componentEnd(s, text.length());
  HeadText head;
  if (stop == 0) {
    reportErrorHere(in, ERR_SYNTAX);
    return 0;
  }
  if (!head.set(s, stop < 0 ? text.length() : stop)) return outOfMemory(in);
  Variable* v = static_cast<Variable*>(in.globals.findByName(head.c_str()));
  if (!v) {
    v = new Variable(keyword == TK_CONST);
    if (!v) return outOfMemory(in);
    if (!v->setName(head.c_str())) {
      delete v;
      return outOfMemory(in);
    }
    if (!in.globals.append(v)) return outOfMemory(in);
  }
  if (stop > 0 && !ResolveMembers(in, *v, s + (s[stop] == '.' ? stop + 1 : stop), v)) return 0;
  if (lx.nextToken() != TK_EQ) {
    reportErrorHere(in, ERR_EXPECTED, "=");
    return 0;
  }
  // Evaluated straight into the variable, which is watched meanwhile so that
  // reading it or its members into itself is safe (GLOBAL p = p.q).
  v->watch();
  const int ok = RunInitialiser(in, *v);
  v->unwatch();
  if (!ok) return 0;
  return ExpectEndOfStatement(in);
}

}  // namespace zarn
