#include "builtins/BuiltinArgs.h"

#include "language/References.h"
#include "platform/Console.h"
#include "platform/Platform.h"
#include "core/ProcessState.h"

namespace zarn {

bool argText(Interpreter& in, int k, String& out) {
  Variable* v = argAt(in, k);
  bool ok = v ? v->toString(out) : out.assign("");
  if (!ok) fail(in, ERR_OUT_OF_MEMORY);
  return ok;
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
