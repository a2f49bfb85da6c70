// References (count, cfg.path, list[i + 1].name) as texts: resolving a
// reference text to a Variable, elements by their integer index, and the
// CONST and GLOBAL definitions of the pre-scan.
#pragma once
#include "core/Types.h"
#include "runner/Interpreter.h"

namespace zarn {

struct Reg;
class String;
class Variable;

// The variable a reference text names in the running call: a local of the
// call (parameters included), else a global, else a new local; then its
// members, made where missing. A call frame must exist.
int ResolveVariable(Interpreter& in, const String& text, Variable*& out);
int ResolveVariable(Interpreter& in, const char* text, i32 length, Variable*& out);
// Walks and makes members below `base` along a member path.
int ResolveMembers(Interpreter& in, Variable& base, const char* path, Variable*& out);
// The variable `name[index]` names, for an index that is not a plain
// integer (null: the empty value).
int ResolveElement(Interpreter& in, const String& name, const Variable* index, Variable*& out);
// The element [index] of `array` read into `r` (made when missing); 0
// (reported) when memory runs out.
int ReadIntegerElement(Interpreter& in, Variable& array, i32 index, Reg& r);
// The element [index] of `array` := value.
int WriteIntegerElement(Interpreter& in, Variable& array, i32 index, const Variable& value);
// A reference met while CONST and GLOBAL initialisers run (no call frame
// exists yet): a global or constant defined earlier gives its value into
// `target`, members included; anything else gives the empty value. Nothing
// is made.
int ReadInitialiserReference(Interpreter& in, const String& text, Variable& target);
int DefineGlobal(Interpreter& in, u16 keyword);

}  // namespace zarn
