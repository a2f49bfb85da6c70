/*
 * Reads a built-in's arguments as integers, text or variables, and sets named members on its
 * result. The integer and text readers share argumentValue, which looks at an argument without
 * changing its register, while argAt may turn the register into a variable. argText and
 * setTextMember report lack of memory themselves, so their callers only pass the failure on; argAt
 * returns null without a report.
 */
#include "builtins/BuiltinArgs.h"

#include "language/References.h"
#include "platform/Console.h"
#include "platform/Platform.h"
#include "core/Decimal.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {

// Argument k to read: absent, a plain integer, a text read in place, or a
// variable (null for the empty value).
struct ArgumentValue {
  bool present = false;
  bool isInt = false;
  i32 i = 0;
  const String* text = nullptr;
  const Variable* v = nullptr;
};

ArgumentValue argumentValue(Interpreter& in, int k) {
  ArgumentValue a;
  const BuiltinCall* call = in.builtinCall;
  if (!call) {
    a.v = static_cast<Variable*>(currentFrame(in).locals.at(k));
    a.present = a.v != nullptr;
    return a;
  }
  if (k < 0 || k >= call->count) return a;
  a.present = true;
  const Reg& r = call->args[k];
  if (r.isInt) {
    a.isInt = true;
    a.i = r.i;
  } else {
    // A null variable here still counts as present, so an empty argument reads as 0 or empty text,
    // and argIntSlow gives its `absent` value only when there is no argument.
    a.v = r.var;
  }
  return a;
}

}  // namespace

Variable* argAt(Interpreter& in, int k) {
  BuiltinCall* call = in.builtinCall;
  if (!call) return static_cast<Variable*>(currentFrame(in).locals.at(k));
  if (k < 0 || k >= call->count) return nullptr;
  Reg& r = call->args[k];
  if (!r.isInt && !r.var) {
    // An empty value: a variable of its own, empty.
    Variable* v = r.place();
    if (v) v->setEmpty();
    return v;
  }
  return r.made();
}

i32 argIntSlow(Interpreter& in, int k, i32 absent) {
  ArgumentValue a = argumentValue(in, k);
  if (!a.present) return absent;
  if (a.isInt) return a.i;
  if (a.text) return (i32)parseUnsigned32(a.text->c_str());  // as a text variable reads
  return a.v ? a.v->asInt() : 0;
}

bool argText(Interpreter& in, int k, String& out) {
  ArgumentValue a = argumentValue(in, k);
  bool ok;
  if (a.isInt) {
    // Room for the longest value, -2147483648, which takes 11 characters. The digits finish at
    // `end`, so 42 leaves p at end - 2 and the length is 2.
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = formatDecimal(a.i, end);
    ok = out.assign(p, (i32)(end - p));
  } else if (a.text) {
    ok = out.assign(*a.text);
  } else {
    ok = a.v ? a.v->toString(out) : out.assign("");
  }
  if (!ok) fail(in, ERR_OUT_OF_MEMORY);
  return ok;
}

const String* argStringSlow(Interpreter& in, int k, String& spare) {
  ArgumentValue a = argumentValue(in, k);
  if (a.text) return a.text;
  // The result points into the argument's own variable and `spare` stays untouched, so it must not
  // be used after that variable changes or goes away.
  if (a.v && a.v->type() == VT_STRING) return &a.v->text();
  return argText(in, k, spare) ? &spare : nullptr;
}

namespace {
Variable* member(Interpreter& in, Variable& owner, const char* name) {
  Variable* m = nullptr;
  if (!ResolveMembers(in, owner, name, m)) return nullptr;
  return m;
}
}  // namespace

bool setIntMember(Interpreter& in, Variable& owner, const char* name, i32 value) {
  Variable* m = member(in, owner, name);
  if (!m) return false;
  m->setInt(value);
  return true;
}

bool setTextMember(Interpreter& in, Variable& owner, const char* name, const char* value) {
  Variable* m = member(in, owner, name);
  if (!m) return false;
  if (!m->setString(value)) {
    fail(in, ERR_OUT_OF_MEMORY);
    return false;
  }
  return true;
}

void writeByScreenSwitch(const char* data, size_t n) {
  if (textScreenEnabled)
    console().write(data, n);
  else
    console().writeStdout(data, n);
}

}  // namespace zarn
