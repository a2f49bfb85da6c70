// What a built-in body sees of its call: the arguments in the locals of the
// current (last) call frame, the frame's result, and one-line checks that
// report and return failure (with fail() of runner/ScriptError.h).
#pragma once
#include "core/Variable.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

inline CallFrame& currentFrame(Interpreter& in) {
  return *static_cast<CallFrame*>(in.callStack.last());
}
inline Variable& resultOf(Interpreter& in) { return *currentFrame(in).resultTarget; }
inline int argCount(Interpreter& in) { return currentFrame(in).locals.count(); }
// Argument k (from 0), or null when absent.
inline Variable* argAt(Interpreter& in, int k) {
  return static_cast<Variable*>(currentFrame(in).locals.at(k));
}
inline bool hasArg(Interpreter& in, int k) { return k < argCount(in); }
// The 32-bit integer value of argument k, or `absent` without one.
inline i32 argInt(Interpreter& in, int k, i32 absent = 0) {
  Variable* v = argAt(in, k);
  return v ? v->asInt() : absent;
}
// The low 16 bits of argument k, signed.
inline i16 argInt16(Interpreter& in, int k, i16 absent = 0) { return (i16)argInt(in, k, absent); }

// The string form of argument k into `out` (empty without one). False, with
// error 3 reported, when memory ran out.
bool argText(Interpreter& in, int k, String& out);

// Named members of a result (found by name or appended); error 3 reported
// and false when one cannot be made.
bool setIntMember(Interpreter& in, Variable& owner, const char* name, i32 value);
bool setTextMember(Interpreter& in, Variable& owner, const char* name, const char* value);

// Writes the text through the console while the text screen is on, to
// standard output while it is off.
void writeByScreenSwitch(const char* data, size_t n);

}  // namespace zarn
