// What a built-in body sees of its call: the arguments and the result of
// the running built-in call (language/Calls.h), and one-line checks that
// report and return failure (with fail() of runner/ScriptError.h). A body
// called with no built-in call running (as the unit tests call them) finds
// its arguments in the locals of the current (last) call frame and gives
// its value in that frame's result.
#pragma once
#include "core/Variable.h"
#include "language/Calls.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

// The frame a built-in body called outside a built-in call (by a test)
// takes its arguments from.
inline OuterFrame& currentFrame(Interpreter& in) {
  return *static_cast<OuterFrame*>(in.callStack.last());
}
inline Variable& resultOf(Interpreter& in) {
  return in.builtinCall ? *in.builtinCall->result : currentFrame(in).result;
}
inline int argCount(Interpreter& in) {
  return in.builtinCall ? in.builtinCall->count : currentFrame(in).locals.count();
}
inline bool hasArg(Interpreter& in, int k) { return k < argCount(in); }
// Argument k (from 0) as a variable of this call's own, or null when absent
// or when memory ran out making it.
Variable* argAt(Interpreter& in, int k);
// The 32-bit integer value of argument k, or `absent` without one.
i32 argIntSlow(Interpreter& in, int k, i32 absent);
inline i32 argInt(Interpreter& in, int k, i32 absent = 0) {
  const BuiltinCall* call = in.builtinCall;
  if (call && k < call->count && call->args[k].isInt) return call->args[k].i;
  return argIntSlow(in, k, absent);
}
// The low 16 bits of argument k, signed.
inline i16 argInt16(Interpreter& in, int k, i16 absent = 0) { return (i16)argInt(in, k, absent); }

// The string form of argument k into `out` (empty without one). False, with
// error 3 reported, when memory ran out.
bool argText(Interpreter& in, int k, String& out);
// The string form of argument k: the argument's own text when it is a text,
// else made in `spare`. Null, with error 3 reported, when memory ran out.
const String* argStringSlow(Interpreter& in, int k, String& spare);
inline const String* argString(Interpreter& in, int k, String& spare) {
  const BuiltinCall* call = in.builtinCall;
  if (call && k < call->count && !call->args[k].isInt && call->args[k].var &&
      call->args[k].var->type() == VT_STRING)
    return &call->args[k].var->text();
  return argStringSlow(in, k, spare);
}

// Named members of a result (found by name or appended); error 3 reported
// and false when one cannot be made.
bool setIntMember(Interpreter& in, Variable& owner, const char* name, i32 value);
bool setTextMember(Interpreter& in, Variable& owner, const char* name, const char* value);

// Writes the text through the console while the text screen is on, to
// standard output while it is off.
void writeByScreenSwitch(const char* data, size_t n);

}  // namespace zarn
