// References (count, cfg.path, list[i + 1].name): reading them into one
// canonical text, resolving that text to a Variable, reading and assigning,
// and the CONST and GLOBAL definitions of the pre-scan.
#pragma once
#include "core/Types.h"
#include "lexer/Lexer.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "language/Temporaries.h"

namespace zarn {

class Interpreter;
class String;
class Variable;

// Called with an identifier current; pushes back the token after the reference.
int ReadReference(Interpreter& in, String& text);
// The rest of a reference whose identifier is in `text`, with the token after
// the identifier current; pushes back the token after the reference.
int ReadIndexParts(Interpreter& in, String& text);
// A reference read after a bare name: when it is the name and one index,
// its element's member name ("[" index "]"), else the whole reference text.
struct IndexedName {
  static constexpr i32 kMaxIndex = 120;
  char name[128];
  char element[kMaxIndex + 3];
  // The hash of `element` in a name index (ObjectList::nameHash), when
  // known without reading it again: the index was an integer.
  bool elementHashKnown = false;
  u32 elementHash = 0;
  LazyText text;  // made only for a reference that is not one element
  bool isElement() const { return element[0] != 0; }
  // The whole text (for a call, or when not one element).
  const String* fullText() {
    String* t = text.get();
    if (!t || !isElement()) return t;
    if (!t->assign(name) || !t->appendBytes(element, elementLength())) return nullptr;
    return t;
  }
  const String& referenceText() const { return *text.made(); }
  i32 elementLength() const {
    i32 n = 0;
    while (element[n]) ++n;
    return n;
  }
};
// "[" index "]" for an integer index, zero-terminated.
constexpr i32 kElementNameSize = 14;
void IntegerElementName(i32 index, char* out);
// ObjectList::nameHash of that name.
inline u32 IntegerElementHash(i32 index, const char* name) {
  return index >= 0 ? (u32)index : ObjectList::nameHash(name);
}
// With "[" current after a bare name: reads the index parts into `ref` and
// pushes back the token after the reference.
int ReadIndexedName(Interpreter& in, const String& name, IndexedName& ref);
// Finds (or makes) the variable `ref` names; for an element the name is
// resolved as ResolveMemoName does (memo may be null). A call frame must
// exist.
int ResolveIndexedName(Interpreter& in, IndexedName& ref, Lexer::NameMemo* memo, Variable*& out);
// Whether a reference text is a bare name (no member, no index).
bool IsPlainName(const String& text);
// ResolveVariable for a bare name.
int ResolvePlainName(Interpreter& in, const char* name, Variable*& out);
// The same, using and updating what the name's token remembers (may be null).
int ResolveMemoNameSlow(Interpreter& in, const char* name, Lexer::NameMemo* memo, Variable*& out);
// 0 when there is no call frame.
inline u64 CurrentFrameSerial(Interpreter& in) {
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  return frame ? frame->serial : 0;
}
inline int ResolveMemoName(Interpreter& in, const char* name, Lexer::NameMemo* memo, Variable*& out) {
  // A bare name of a running call always resolves to the same variable: a
  // local of the call or a global, neither of which goes away while the
  // call runs.
  if (memo && memo->frameSerial != 0 && memo->frameSerial == CurrentFrameSerial(in)) {
    out = static_cast<Variable*>(memo->target);
    return 1;
  }
  return ResolveMemoNameSlow(in, name, memo, out);
}
// head: the first component; restStart: where the rest begins, -1 for none.
int SplitReference(Interpreter& in, const String& text, String& head, i32& restStart);
int ResolveVariable(Interpreter& in, const String& text, Variable*& out);
int ResolveMembers(Interpreter& in, Variable& base, const char* path, Variable*& out);
int ReadVariable(Interpreter& in, const String& text, Variable& target);
int AssignVariable(Interpreter& in, const String& text, const Variable& value);
int DefineGlobal(Interpreter& in, u16 keyword);

}  // namespace zarn
