#include "language/References.h"

#include "core/Decimal.h"
#include "core/Variable.h"
#include "language/Expression.h"
#include "language/Statements.h"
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

// Appends "[" index "]" to a reference text in one step.
bool appendIndex(String& text, const String& index) {
  char small[130];
  i32 n = index.length();
  if (n + 2 <= (i32)sizeof small) {
    small[0] = '[';
    for (i32 i = 0; i < n; ++i) small[i + 1] = index.c_str()[i];
    small[n + 1] = ']';
    return text.appendBytes(small, n + 2);
  }
  i16 before = text.length();
  text.appendChar('[').append(index).appendChar(']');
  return text.length() == before + n + 2;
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

// "[" current: reads the index expression and "]", then the token after it.
int readIndex(Interpreter& in, ExpressionValue& value) {
  Lexer& lx = in.reader();
  if (StackExhausted(in) || !EvalExpressionValue(in, value)) return 0;
  if (lx.nextToken() != TK_RBRACKET) {
    reportErrorHere(in, ERR_EXPECTED, "]");
    return 0;
  }
  lx.nextToken();
  return 1;
}

// The name is written when something asks for it (elementName).
void noteIntegerElement(NameReference& ref, i32 index) {
  ref.element[0] = '[';
  ref.element[1] = 0;
  ref.elementHashKnown = true;
  ref.elementIndex = index;
}

// "[" index "]" as one member name, when the index's text is short and holds
// no '.', '[' or zero byte (which would split the name or end it early).
bool elementNameOf(const Variable& index, NameReference& ref) {
  if (index.type() == VT_INTEGER) {
    noteIntegerElement(ref, index.intValue());
    return true;
  }
  if (index.type() == VT_REAL || index.text().length() > NameReference::kMaxIndex) return false;
  const String& t = index.text();
  char* p = ref.element;
  *p++ = '[';
  for (i32 i = 0; i < t.length(); ++i) {
    char c = t.c_str()[i];
    if (c == '.' || c == '[' || c == 0) return false;
    *p++ = c;
  }
  *p++ = ']';
  *p = 0;
  return true;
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

// The index parts of a reference whose text so far is `text`, with the
// token after it current; leaves the token after the reference current.
int readIndexParts(Interpreter& in, String& text);

bool continuesReference(TokenCode c) {
  return c == TK_LBRACKET || c == TK_IDENTIFIER || c == TK_INTEGER || c == TK_REAL;
}

// "[" index "]", the index read into `value`, and the names and numbers
// after it, appended to `text`; then any further index parts.
int appendIndexParts(Interpreter& in, String& text, ExpressionValue& value) {
  Lexer& lx = in.reader();
  Variable* index = value.var();
  String indexText;
  if (!index || !index->toString(indexText) || !appendIndex(text, indexText)) return outOfMemory(in);
  for (TokenCode c = lx.code(); c != TK_LBRACKET && continuesReference(c); c = lx.nextToken())
    if (!text.appendBytes(lx.text().c_str(), lx.text().length())) return outOfMemory(in);
  return readIndexParts(in, text);
}

int readIndexParts(Interpreter& in, String& text) {
  if (in.reader().code() != TK_LBRACKET) return 1;
  ExpressionValue value;
  return readIndex(in, value) && appendIndexParts(in, text, value);
}

bool endsInDot(const char* name) {
  i32 n = 0;
  while (name[n]) ++n;
  return n > 0 && name[n - 1] == '.';
}

bool copyName(const String& from, char* to, i32 room) {
  if (from.length() >= room) return false;
  for (i32 i = 0; i <= from.length(); ++i) to[i] = from.c_str()[i];
  return true;
}

// The element [index] of `array`, made when missing; null (reported) when
// memory runs out.
Variable* IntegerElement(Interpreter& in, Variable& array, i32 index) {
  char name[kElementNameSize];
  ElementName(index, name);
  const u32 hash = IntegerElementHash(index, name);
  return findOrCreateMember(in, array, name, &hash);
}

// The variable the first component of `ref` names, through its note while
// the reader is in the reading `ref` was read in.
int resolveHead(Interpreter& in, const NameReference& ref, Variable*& out) {
  TokenNote* note = ref.generation == in.reader().cacheGeneration() ? ref.note : nullptr;
  return ResolvePlainName(in, ref.head(), note, out);
}

// "[" index "]" of `ref`, its name kept, and what follows it: one element
// by its index, or the whole reference as a text.
int readElement(Interpreter& in, NameReference& ref) {
  Lexer& lx = in.reader();
  ExpressionValue value;
  if (!readIndex(in, value)) return 0;
  if (!continuesReference(lx.code())) {
    if (value.isInt) {
      noteIntegerElement(ref, value.i);
      return 1;
    }
    Variable* index = value.var();
    if (!index) return outOfMemory(in);
    if (elementNameOf(*index, ref)) return 1;
  }
  ref.element[0] = 0;
  ref.whole = true;
  String* text = ref.text.get();
  if (!text || !text->assign(ref.name)) return outOfMemory(in);
  return appendIndexParts(in, *text, value);
}

// `ok`, the result of reading the index parts of `ref`, which may have run
// a call that reopened the script: the name's note then belongs to the
// reading before, and `ref` forgets it (nothing may read it any more).
int indexPartsRead(Interpreter& in, NameReference& ref, int ok) {
  if (ref.generation != in.reader().cacheGeneration()) ref.note = nullptr;
  return ok;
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

int ResolvePlainName(Interpreter& in, const char* name, TokenNote* note, Variable*& out) {
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  if (!frame) return 0;
  if (note && (out = NotedVariable(*note, *frame))) return 1;
  i32 n = 0;
  while (name[n]) ++n;
  if (componentEnd(name, n) >= 0) return ResolveVariable(in, name, n, out);
  i32 slot;
  out = lookupOrCreateLocal(in, *frame, name, slot);
  if (!out) return 0;
  if (note) {
    note->owner = slot >= 0 ? frame->owner : nullptr;
    note->slot = slot;
    note->frameSerial = frame->serial;
    note->target = out;
  }
  return 1;
}

int ReadIntegerElement(Interpreter& in, Variable& array, i32 index, ExpressionValue& v) {
  ElementValue plain;
  switch (array.readElement(index, plain)) {
    case Variable::kElementInRun: {
      if (plain.type == VT_INTEGER) {
        v.setInt(plain.value.i);
        return 1;
      }
      Variable* p = v.place();
      if (!p) return outOfMemory(in);
      if (plain.type == VT_REAL)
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
  return element && (v.take(*element) || outOfMemory(in));
}

const char* NameReference::elementName() {
  if (elementHashKnown && element[0] && !element[1]) {
    ElementName(elementIndex, element);
    elementHash = IntegerElementHash(elementIndex, element);
  }
  return element;
}

bool NameReference::keepName() {
  if (!cachedName) return true;
  if (copyName(*cachedName, name, (i32)sizeof name)) {
    cachedName = nullptr;
    return true;
  }
  if (element[0] || !text.get() || !text.get()->assign(*cachedName)) return false;
  whole = true;
  cachedName = nullptr;
  return true;
}

const String* NameReference::fullText() {
  if (whole) return text.made();
  if (cachedName && !element[0]) return cachedName;
  String* t = text.get();
  if (!t || !t->assign(head())) return nullptr;
  const char* e = elementName();
  i32 n = 0;
  while (e[n]) ++n;
  if (n && !t->appendBytes(e, n)) return nullptr;
  return t;
}

// reference -> identifier { "[" expression "]" { identifier | integer | real } }
int ReadNameReference(Interpreter& in, NameReference& ref) {
  Lexer& lx = in.reader();
  ref.element[0] = 0;
  ref.note = NameNote(in);
  ref.generation = lx.cacheGeneration();
  const String& name = lx.text();
  if (lx.textIsCached()) {
    ref.cachedName = &name;
  } else if (!copyName(name, ref.name, (i32)sizeof ref.name)) {
    ref.whole = true;
    if (!ref.text.get() || !ref.text.get()->assign(name)) return outOfMemory(in);
    lx.nextToken();
    return indexPartsRead(in, ref, readIndexParts(in, *ref.text.get()));
  }
  lx.nextToken();
  return ReadNameReferenceRest(in, ref);
}

int ReadNameReferenceRest(Interpreter& in, NameReference& ref) {
  Lexer& lx = in.reader();
  ref.element[0] = 0;
  if (lx.code() != TK_LBRACKET) return 1;
  // The index expression may run a call, which may drop the token cache.
  if (!ref.keepName()) return outOfMemory(in);
  // A name that ends in a dot has its element as the component after the
  // dot (a.[1] names the element [1] of a, not of a's member ""): the
  // reference is one text, which the walk along its components splits.
  if (!ref.whole && endsInDot(ref.name)) {
    ref.whole = true;
    String* text = ref.text.get();
    if (!text || !text->assign(ref.name)) return outOfMemory(in);
  }
  return indexPartsRead(in, ref, ref.whole ? readIndexParts(in, *ref.text.get()) : readElement(in, ref));
}

int ResolveNameReference(Interpreter& in, NameReference& ref, Variable*& out) {
  if (ref.whole) return ResolveVariable(in, *ref.text.made(), out);
  Variable* head = nullptr;
  if (!resolveHead(in, ref, head)) return 0;
  if (!ref.element[0]) {
    out = head;
    return 1;
  }
  const char* element = ref.elementName();
  out = findOrCreateMember(in, *head, element, ref.elementHashKnown ? &ref.elementHash : nullptr);
  return out != nullptr;
}

int ReadReferenceValue(Interpreter& in, NameReference& ref, ExpressionValue& v) {
  Variable* var = nullptr;
  if (ref.elementHashKnown && ref.element[0] && !ref.whole) {
    return resolveHead(in, ref, var) && ReadIntegerElement(in, *var, ref.elementIndex, v);
  }
  return ResolveNameReference(in, ref, var) && (v.take(*var) || outOfMemory(in));
}

int AssignReference(Interpreter& in, NameReference& ref, Variable* known, const Variable& value) {
  Variable* v = known;
  if (!v && ref.elementHashKnown && ref.element[0] && !ref.whole) {
    Variable* array = nullptr;
    if (!resolveHead(in, ref, array)) return 0;
    switch (array->writeElement(ref.elementIndex, value)) {
      case Variable::kElementInRun: return 1;  // an element is never a constant
      case Variable::kElementNoMemory: return outOfMemory(in);
      case Variable::kElementInList: break;
    }
    const char* element = ref.elementName();
    if (!(v = findOrCreateMember(in, *array, element, &ref.elementHash))) return 0;
  }
  if (!v && !ResolveNameReference(in, ref, v)) return 0;
  if (v->isConstant()) {
    reportErrorHere(in, ERR_ASSIGN_CONSTANT);
    return 0;
  }
  v->copyFrom(value);
  return 1;
}

// definition -> (CONST | GLOBAL) reference "=" expression
int DefineGlobal(Interpreter& in, u16 keyword) {
  Lexer& lx = in.reader();
  if (lx.nextToken() != TK_IDENTIFIER) {
    reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
    return 0;
  }
  NameReference ref;
  if (!ReadNameReference(in, ref)) return 0;
  const String* text = ref.fullText();
  if (!text) return outOfMemory(in);
  const char* s = text->c_str();
  const i32 stop = componentEnd(s, text->length());
  HeadText head;
  if (stop == 0) {
    reportErrorHere(in, ERR_SYNTAX);
    return 0;
  }
  if (!head.set(s, stop < 0 ? text->length() : stop)) return outOfMemory(in);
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
  if (lx.code() != TK_EQ) {
    reportErrorHere(in, ERR_EXPECTED, "=");
    return 0;
  }
  // Evaluated straight into the variable, which is watched meanwhile so that
  // reading it or its members into itself is safe (GLOBAL p = p.q).
  v->watch();
  const int ok = EvalExpressionInPlace(in, *v);
  v->unwatch();
  if (!ok) return 0;
  return ExpectEndOfStatement(in);
}

}  // namespace zarn
