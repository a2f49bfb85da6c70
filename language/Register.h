// A register of the VM: a value while statements compute it. A plain
// integer (no members, no attachment) is held in machine form; any other
// value lives in the register's own temporary Variable, made when first
// needed and kept for the register's next values. An alias register stands
// for a variable of the script instead (the counter of a FOR while its start
// is computed, a CONST or GLOBAL while its initialiser runs): what is
// written to it goes to that variable.
#pragma once
#include "core/Inline.h"
#include "core/Types.h"
#include "core/Variable.h"
#include "language/Temporaries.h"

namespace zarn {

struct Reg {
  Variable* var;  // the temporary (or the aliased variable), null until needed
  i32 i;          // the value when isInt
  bool isInt;
  bool alias;     // var is a variable of the script, not owned

  void setInt(i32 n) {
    isInt = true;
    i = n;
  }
  // The variable that receives a new value (the register no longer holds an
  // integer); null when memory runs out.
  Variable* place() {
    if (!var) var = acquireTemp();
    isInt = false;
    return var;
  }
  // The variable holding the value, an integer written into it; null when
  // memory runs out.
  Variable* made() {
    const bool wasInt = isInt;
    Variable* v = place();
    if (v && wasInt) v->setInt(i);
    return v;
  }
  // Whether the value is empty, known without making anything.
  bool isEmpty() const { return !isInt && (!var || var->type() == VT_EMPTY); }
  // The value of `v`, copied (members and attachment too); false when
  // memory runs out.
  ZARN_ALWAYS_INLINE bool take(const Variable& v) {
    if (!alias && v.type() == VT_INTEGER && !v.hasMembers() && !v.attachment()) {
      setInt(v.intValue());
      return true;
    }
    return copy(v);
  }
  bool copy(const Variable& v) {
    Variable* p = place();
    if (!p) return false;
    p->copyFrom(v);
    return true;
  }
  // The value of another register; false when memory runs out.
  bool take(Reg& r) {
    if (r.isInt && !alias) {
      setInt(r.i);
      return true;
    }
    if (r.isInt) {
      Variable* p = place();
      if (!p) return false;
      p->setInt(r.i);
      return true;
    }
    if (!r.var) {
      if (alias || var) {
        Variable* p = place();
        if (!p) return false;
        p->setEmpty();
      } else {
        isInt = false;
      }
      return true;
    }
    return copy(*r.var);
  }
  void setEmpty() {
    isInt = false;
    if (var) var->setEmpty();
  }
  // Writes a machine integer through to the aliased variable.
  bool settle() {
    if (isInt) {
      if (!var) return false;
      var->setInt(i);
      isInt = false;
    }
    return true;
  }
  // Gives the temporary back; the register is empty and no alias.
  void release() {
    if (var && !alias) releaseTemp(var);
    var = nullptr;
    isInt = false;
    alias = false;
  }
  void aliasTo(Variable* v) {
    release();
    var = v;
    alias = true;
  }
  // Whether the value is true as a condition (its real form is not 0).
  bool isTrue() const { return isInt ? i != 0 : (var && var->asReal() != 0.0); }
};

}  // namespace zarn
