#include "language/References.h"

#include "core/Variable.h"
#include "language/Expression.h"
#include "language/Statements.h"
#include "language/Temporaries.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

namespace {

int outOfMemory(Interpreter& in) {
  reportErrorHere(in, ERR_OUT_OF_MEMORY);
  return 0;
}

// Finds `name` in `list` or appends a new empty, non-constant variable of
// that name.
Variable* findOrCreate(Interpreter& in, ObjectList& list, const char* name, const u32* knownHash = nullptr) {
  // The hash is needed only by lists that keep an index.
  const u32 hash = knownHash ? *knownHash : list.searchesByHash() ? ObjectList::nameHash(name) : 0;
  Variable* v = static_cast<Variable*>(list.findByName(name, hash));
  if (v) return v;
  v = new Variable(false);
  if (!v) {
    outOfMemory(in);
    return nullptr;
  }
  // Named before it joins the list, so a long list's name index stays valid.
  if (!v->setName(name)) {
    delete v;
    outOfMemory(in);
    return nullptr;
  }
  if (!list.append(v, hash)) {
    outOfMemory(in);
    return nullptr;
  }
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

// A local of the running call, else a global, else a new local.
Variable* lookupOrCreateLocal(Interpreter& in, CallFrame& frame, const char* name) {
  Variable* v = static_cast<Variable*>(frame.locals.findByName(name));
  if (!v) v = static_cast<Variable*>(in.globals.findByName(name));
  if (!v) v = findOrCreate(in, frame.locals, name);
  return v;
}

}  // namespace

// reference -> identifier { "[" expression "]" { identifier | integer | real } }
int ReadReference(Interpreter& in, String& text) {
  Lexer& lx = in.reader();
  if (!text.assign(lx.text())) return outOfMemory(in);
  lx.nextToken();
  return ReadIndexParts(in, text);
}

namespace {

// "[" current: reads the index expression and "]", then the token after it.
int readIndex(Interpreter& in, Variable& index) {
  Lexer& lx = in.reader();
  if (!EvalExpression(in, index, 1)) return 0;
  if (lx.nextToken() != TK_RBRACKET) {
    reportErrorHere(in, ERR_EXPECTED, "]");
    return 0;
  }
  lx.nextToken();
  return 1;
}

// The names and numbers that may follow "]" (the token after it current).
int readPartsAfterIndex(Interpreter& in, String& text) {
  Lexer& lx = in.reader();
  while (lx.code() == TK_IDENTIFIER || lx.code() == TK_INTEGER || lx.code() == TK_REAL) {
    i16 len = text.length();
    text.append(lx.text());
    if (text.length() != len + lx.text().length()) return outOfMemory(in);
    lx.nextToken();
  }
  return 1;
}

}  // namespace

void IntegerElementName(i32 index, char* out) {
  // The digits go straight to their place: their count decides where the
  // text ends.
  u32 v = index < 0 ? 0u - (u32)index : (u32)index;
  i32 digits = v < 10u ? 1 : v < 100u ? 2 : v < 1000u ? 3 : v < 10000u ? 4 : v < 100000u ? 5
             : v < 1000000u ? 6 : v < 10000000u ? 7 : v < 100000000u ? 8 : v < 1000000000u ? 9 : 10;
  char* end = out + 1 + (index < 0 ? 1 : 0) + digits;
  out[0] = '[';
  formatDecimal(index, end);
  end[0] = ']';
  end[1] = 0;
}

namespace {

// "[" index "]" as one member name, when the index's text is short and holds
// no '.', '[' or zero byte (which would split the name or end it early).
bool elementNameOf(const Variable& index, IndexedName& ref) {
  if (index.type() == VT_INTEGER) {
    IntegerElementName(index.intValue(), ref.element);
    ref.elementHash = IntegerElementHash(index.intValue(), ref.element);
    ref.elementHashKnown = true;
    return true;
  }
  char* p = ref.element;
  *p++ = '[';
  if (index.type() == VT_REAL) {
    return false;
  } else {
    const String& t = index.text();
    i32 n = t.length();
    if (n > IndexedName::kMaxIndex) return false;
    const char* s = t.c_str();
    for (i32 i = 0; i < n; ++i) {
      char c = s[i];
      if (c == '.' || c == '[' || c == 0) return false;
      *p++ = c;
    }
  }
  *p++ = ']';
  *p = 0;
  return true;
}

}  // namespace

// Called with the token after the identifier current.
int ReadIndexParts(Interpreter& in, String& text) {
  Lexer& lx = in.reader();
  while (lx.code() == TK_LBRACKET) {
    if (StackExhausted(in)) return 0;
    ScopedTemp holder;
    Variable* index = holder.get();
    if (!index) return outOfMemory(in);
    if (!readIndex(in, *index)) return 0;
    String indexText;
    if (!index->toString(indexText) || !appendIndex(text, indexText)) return outOfMemory(in);
    if (!readPartsAfterIndex(in, text)) return 0;
  }
  lx.ungetToken();
  return 1;
}

int ReadIndexedName(Interpreter& in, const String& name, IndexedName& ref) {
  Lexer& lx = in.reader();
  if (name.length() >= (i32)sizeof ref.name) {
    ref.element[0] = 0;
    return ref.text.get() && ref.text.get()->assign(name) ? ReadIndexParts(in, *ref.text.get())
                                                          : outOfMemory(in);
  }
  // The name is copied: the index expression may read other tokens than
  // the cache holds now.
  for (i32 i = 0; i <= name.length(); ++i) ref.name[i] = name.c_str()[i];
  if (StackExhausted(in)) return 0;
  i32 quick;
  if (EvalQuickInteger(in, quick)) {
    if (lx.code() != TK_RBRACKET) {
      reportErrorHere(in, ERR_EXPECTED, "]");
      return 0;
    }
    TokenCode after = lx.nextToken();
    IntegerElementName(quick, ref.element);
    if (after != TK_LBRACKET && after != TK_IDENTIFIER && after != TK_INTEGER && after != TK_REAL) {
      ref.elementHash = IntegerElementHash(quick, ref.element);
      ref.elementHashKnown = true;
      lx.ungetToken();
      return 1;
    }
    // More parts follow: the reference is read as a whole text.
    String* text = ref.text.get();
    if (!text || !text->assign(ref.name) || !text->appendBytes(ref.element, ref.elementLength()))
      return outOfMemory(in);
    ref.element[0] = 0;
    if (!readPartsAfterIndex(in, *text)) return 0;
    return ReadIndexParts(in, *text);
  }
  {
    ScopedTemp holder;
    Variable* index = holder.get();
    if (!index) return outOfMemory(in);
    if (!readIndex(in, *index)) return 0;
    TokenCode after = lx.code();
    if (after != TK_LBRACKET && after != TK_IDENTIFIER && after != TK_INTEGER && after != TK_REAL &&
        elementNameOf(*index, ref)) {
      lx.ungetToken();
      return 1;
    }
    ref.element[0] = 0;
    String* text = ref.text.get();
    String indexText;
    if (!text || !text->assign(ref.name) || !index->toString(indexText) || !appendIndex(*text, indexText))
      return outOfMemory(in);
  }
  if (!readPartsAfterIndex(in, *ref.text.get())) return 0;
  return ReadIndexParts(in, *ref.text.get());
}

int ResolveIndexedName(Interpreter& in, IndexedName& ref, Lexer::NameMemo* memo, Variable*& out) {
  if (!ref.isElement()) return ResolveVariable(in, ref.referenceText(), out);
  Variable* head = nullptr;
  if (!ResolveMemoName(in, ref.name, memo, head)) return 0;
  out = findOrCreate(in, head->members(), ref.element, ref.elementHashKnown ? &ref.elementHash : nullptr);
  return out != nullptr;
}

bool IsPlainName(const String& text) { return text.find('.') < 0 && text.find('[') < 0; }

int ResolveMemoNameSlow(Interpreter& in, const char* name, Lexer::NameMemo* memo, Variable*& out) {
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  if (!frame) return 0;
  if (memo) {
    if (memo->frameSerial == frame->serial) {
      out = static_cast<Variable*>(memo->target);
      return 1;
    }
    if (memo->parameterIndex >= 0 && memo->parameterIndex < frame->parameterCount) {
      ListNode* n = frame->locals.first();
      for (i16 i = 0; i < memo->parameterIndex; ++i) n = n->next;
      out = static_cast<Variable*>(n);
      memo->frameSerial = frame->serial;
      memo->target = out;
      return 1;
    }
  }
  out = lookupOrCreateLocal(in, *frame, name);
  if (!out) return 0;
  if (memo) {
    memo->frameSerial = frame->serial;
    memo->target = out;
    i16 i = 0;
    for (ListNode* n = frame->locals.first(); n && i < frame->parameterCount; n = n->next, ++i) {
      if (n == out) {
        memo->parameterIndex = i;
        break;
      }
    }
  }
  return 1;
}

int ResolvePlainName(Interpreter& in, const char* name, Variable*& out) {
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  if (!frame) return 0;
  out = lookupOrCreateLocal(in, *frame, name);
  return out != nullptr;
}

int SplitReference(Interpreter& in, const String& text, String& head, i32& restStart) {
  const char* s = text.c_str();
  i32 n = text.length();
  i32 stop = -1;
  for (i32 i = 0; i < n; ++i) {
    if (s[i] == '.' || (s[i] == '[' && i > 0)) {
      stop = i;
      break;
    }
  }
  if (stop < 0) {
    if (!head.assign(text)) return outOfMemory(in);
    restStart = -1;
    return 1;
  }
  if (stop == 0) {
    reportErrorHere(in, ERR_SYNTAX);
    return 0;
  }
  if (!head.assign(s, stop)) return outOfMemory(in);
  restStart = s[stop] == '.' ? stop + 1 : stop;
  return 1;
}

namespace {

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

}  // namespace

int ResolveMembers(Interpreter& in, Variable& base, const char* path, Variable*& out) {
  Variable* current = &base;
  const char* p = path;
  for (;;) {
    i32 n = 0;
    while (p[n]) ++n;
    i32 stop = componentEnd(p, n);
    if (stop < 0) {
      Variable* member = findOrCreate(in, current->members(), p);
      if (!member) return 0;
      out = member;
      return 1;
    }
    if (stop == 0) {
      reportErrorHere(in, ERR_SYNTAX);
      return 0;
    }
    HeadText head;
    if (!head.set(p, stop)) return outOfMemory(in);
    Variable* member = findOrCreate(in, current->members(), head.c_str());
    if (!member) return 0;
    current = member;
    p += p[stop] == '.' ? stop + 1 : stop;
  }
}

int ResolveVariable(Interpreter& in, const String& text, Variable*& out) {
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  if (!frame) return 0;
  const char* s = text.c_str();
  i32 stop = componentEnd(s, text.length());
  if (stop < 0) {  // a plain name (no member, no index) is its own head
    Variable* v = lookupOrCreateLocal(in, *frame, s);
    if (!v) return 0;
    out = v;
    return 1;
  }
  if (stop == 0) {
    reportErrorHere(in, ERR_SYNTAX);
    return 0;
  }
  HeadText head;
  if (!head.set(s, stop)) return outOfMemory(in);
  Variable* v = lookupOrCreateLocal(in, *frame, head.c_str());
  if (!v) return 0;
  return ResolveMembers(in, *v, s + (s[stop] == '.' ? stop + 1 : stop), out);
}

int ReadVariable(Interpreter& in, const String& text, Variable& target) {
  Variable* v = nullptr;
  if (!ResolveVariable(in, text, v)) return 0;
  target.copyFrom(*v);
  return 1;
}

int AssignVariable(Interpreter& in, const String& text, const Variable& value) {
  Variable* v = nullptr;
  if (!ResolveVariable(in, text, v)) return 0;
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
  String text;
  if (!ReadReference(in, text)) return 0;
  String head;
  i32 restStart = -1;
  if (!SplitReference(in, text, head, restStart)) return 0;
  Variable* v = static_cast<Variable*>(in.globals.findByName(head.c_str()));
  if (!v) {
    v = new Variable(keyword == TK_CONST);
    if (!v) return outOfMemory(in);
    if (!v->setName(head)) {
      delete v;
      return outOfMemory(in);
    }
    if (!in.globals.append(v)) return outOfMemory(in);
  }
  if (restStart >= 0 && !ResolveMembers(in, *v, text.c_str() + restStart, v)) return 0;
  if (lx.nextToken() != TK_EQ) {
    reportErrorHere(in, ERR_EXPECTED, "=");
    return 0;
  }
  // Evaluated straight into the variable, which is watched meanwhile so that
  // reading it or its members into itself is safe (GLOBAL p = p.q).
  v->watch();
  const int ok = EvalExpression(in, *v, 1);
  v->unwatch();
  if (!ok) return 0;
  return ExpectEndOfStatement(in);
}

}  // namespace zarn
