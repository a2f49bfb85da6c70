// The operators on two plain integers, computed in machine form: the fast
// path inside the VM's operator ops (any other pair goes to Variable's
// operators).
#pragma once
#include "core/Inline.h"
#include "core/Types.h"
#include "language/Code.h"

namespace zarn {

// v = v op w for an operator op code (not OP_CONCAT, which always makes a
// text); false for a zero divisor. Integer arithmetic wraps; a quotient by
// -1 negates, so the smallest value divided by -1 is itself, and its
// remainder is 0.
ZARN_ALWAYS_INLINE bool ApplyIntegerOp(u8 op, i32& v, i32 w) {
  switch (op) {
    case OP_ADD: v = wrapAdd(v, w); break;
    case OP_SUB: v = wrapSub(v, w); break;
    case OP_MUL: v = wrapMul(v, w); break;
    case OP_DIV:
      if (w == 0) return false;
      v = wrapDiv(v, w);
      break;
    case OP_MOD:
      if (w == 0) return false;
      v = wrapMod(v, w);
      break;
    case OP_BITAND: v = (i32)((u32)v & (u32)w); break;
    case OP_BITOR: v = (i32)((u32)v | (u32)w); break;
    case OP_BITXOR: v = (i32)((u32)v ^ (u32)w); break;
    case OP_AND: v = (v != 0) && (w != 0); break;
    case OP_OR: v = (v != 0) || (w != 0); break;
    case OP_EQ: v = v == w; break;
    case OP_NE: v = v != w; break;
    case OP_LT: v = v < w; break;
    case OP_GT: v = v > w; break;
    case OP_LE: v = v <= w; break;
    default: v = v >= w; break;  // OP_GE
  }
  return true;
}

}  // namespace zarn
