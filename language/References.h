// References (count, cfg.path, list[i + 1].name): reading them into one
// canonical text, resolving that text to a Variable, reading and assigning,
// and the CONST and GLOBAL definitions of the pre-scan.
#pragma once
#include "core/ElementRun.h"
#include "core/Types.h"
#include "lexer/Lexer.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "language/Temporaries.h"
#include "language/TokenNotes.h"

namespace zarn {

class ExpressionValue;

// A reference read by ReadNameReference: a bare name, a name with one
// element ("[" index "]"), or any other reference as one whole text.
struct NameReference {
  static constexpr i32 kMaxIndex = 120;
  // A bare name's note (null when it has none, and once an index of the
  // reference ran a call that reopened the script): valid while the
  // reader's cacheGeneration is `generation`.
  TokenNote* note = nullptr;
  u32 generation = 0;
  // The name: the token's own text in the reader's token cache, valid until
  // the next call may run; or `name` (copied).
  const String* cachedName = nullptr;
  char name[128];
  // "" unless one element is named; for an integer index "[" until
  // elementName writes the rest.
  char element[kMaxIndex + 3];
  // The index was an integer: elementIndex, and (once elementName has run)
  // the hash of the name in a name index (ObjectList::nameHash).
  bool elementHashKnown = false;
  u32 elementHash = 0;
  i32 elementIndex = 0;
  // The element's name, written now when the index was an integer.
  const char* elementName();
  bool whole = false;  // the reference is `text`
  LazyText text;
  const char* head() const { return cachedName ? cachedName->c_str() : name; }
  // The whole reference text (for a call, or an initialiser); null when
  // memory runs out.
  const String* fullText();
  // Keeps the name past a call, which may drop the token cache; false when
  // memory runs out.
  bool keepName();
};
// Called with an identifier current; leaves the token after the reference
// current.
int ReadNameReference(Interpreter& in, NameReference& ref);
// The same with the identifier read already: `ref` has its name (cachedName
// or name), note and generation, and the token after the identifier is
// current.
int ReadNameReferenceRest(Interpreter& in, NameReference& ref);
// The same, with a bare name from the token cache taken here.
inline int ReadReferenceOfName(Interpreter& in, NameReference& ref) {
  Lexer& lx = in.reader();
  if (!lx.plainCachedName() || lx.tokenHeldBack()) return ReadNameReference(in, ref);
  ref.element[0] = 0;
  ref.note = NameNote(in);
  ref.generation = lx.cacheGeneration();
  ref.cachedName = &lx.text();
  if (lx.nextToken() != TK_LBRACKET) return 1;
  return ReadNameReferenceRest(in, ref);
}
// Finds (or makes) the variable `ref` names. A call frame must exist.
int ResolveNameReference(Interpreter& in, NameReference& ref, Variable*& out);
// The variable a bare name's note gives in the call `frame`: the one it
// named in this call before, or the local of its slot when the call has
// made it; else null.
inline Variable* NotedVariable(TokenNote& note, CallFrame& frame) {
  if (note.frameSerial == frame.serial) return note.target;
  Variable* v = note.owner == frame.owner ? frame.slot(note.slot) : nullptr;
  if (v) {
    note.frameSerial = frame.serial;
    note.target = v;
  }
  return v;
}
// The variable a bare name without dots names in the running call, found
// through its note when it has one (and noted there).
int ResolvePlainName(Interpreter& in, const char* name, TokenNote* note, Variable*& out);
// The element [index] of `array` read into `v` (made when missing); 0
// (reported) when memory runs out.
int ReadIntegerElement(Interpreter& in, Variable& array, i32 index, ExpressionValue& v);
// What `ref` names, read into `v` (made when missing). A call frame must
// exist.
int ReadReferenceValue(Interpreter& in, NameReference& ref, ExpressionValue& v);
// `value` assigned to what `ref` names (`known`, when resolved already):
// refused for a constant.
int AssignReference(Interpreter& in, NameReference& ref, Variable* known, const Variable& value);
// NotedVariable for a reference that is a bare name, in the running call.
inline Variable* KnownVariable(Interpreter& in, const NameReference& ref) {
  if (!ref.note || ref.element[0] || ref.whole) return nullptr;
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  return frame ? NotedVariable(*ref.note, *frame) : nullptr;
}
// ObjectList::nameHash of that name.
inline u32 IntegerElementHash(i32 index, const char* name) {
  return index >= 0 ? (u32)index : ObjectList::nameHash(name);
}
int ResolveVariable(Interpreter& in, const String& text, Variable*& out);
int ResolveVariable(Interpreter& in, const char* text, i32 length, Variable*& out);
int ResolveMembers(Interpreter& in, Variable& base, const char* path, Variable*& out);
// A reference met while CONST and GLOBAL initialisers run (no call frame
// exists yet): a global or constant defined earlier gives its value into
// `target`, members included; anything else gives the empty value. Nothing
// is made.
int ReadInitialiserReference(Interpreter& in, const String& text, Variable& target);
int DefineGlobal(Interpreter& in, u16 keyword);

}  // namespace zarn
