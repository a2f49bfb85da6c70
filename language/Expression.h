// Expression evaluation by recursive descent, computing while it parses.
//
// Every level is entered with the first token of its operand current and
// returns with the first token after its operand current. EvalExpression reads
// the first token itself and pushes back the token after the expression.
//
//   logical        -> comparison { (and | or) comparison }
//   comparison     -> additive [ (= | <> | < | > | <= | >=) additive ]
//   additive       -> multiplicative { (+ | - | # | & | "|" | ^) multiplicative }
//   multiplicative -> unary { (* | / | %) unary }
//   unary          -> [ + | - ] parenthesized
//   parenthesized  -> "(" logical ")" | operand
//   operand        -> reference [ "(" arguments ")" ] | integer | real | string | <empty before ")">
#pragma once
#include "core/Inline.h"
#include "core/Types.h"
#include "core/Variable.h"
#include "language/Temporaries.h"

namespace zarn {

class Interpreter;
struct BuiltinCall;
struct FlatArguments;
struct FlatExpression;

#define EVAL_INLINE ZARN_ALWAYS_INLINE

// A value while it is computed: a plain integer (no members, no attachment)
// held here, or what its variable holds. Given a variable, that is its home;
// else a temporary is made when first needed (a value with neither is empty).
class ExpressionValue {
 public:
  explicit ExpressionValue(Variable& home) : home_(&home) {}
  ExpressionValue() = default;
  ~ExpressionValue() {
    if (owned_) releaseTemp(home_);
  }
  ExpressionValue(const ExpressionValue&) = delete;
  ExpressionValue& operator=(const ExpressionValue&) = delete;

  bool isInt = false;
  i32 i = 0;

  void setInt(i32 n) {
    isInt = true;
    i = n;
  }
  // The variable that receives a new value; null when memory runs out.
  Variable* place() {
    if (!home_) {
      home_ = acquireTemp();
      owned_ = home_ != nullptr;
    }
    isInt = false;
    return home_;
  }
  // The variable holding the value; null when memory runs out.
  Variable* var() {
    const bool wasInt = isInt;
    Variable* v = place();
    if (v && wasInt) v->setInt(i);
    return v;
  }
  // The variable, when one was made or given (what it holds is the value
  // unless isInt).
  const Variable* made() const { return home_; }
  // The value taken from a variable; false when memory runs out.
  EVAL_INLINE bool take(const Variable& v) {
    if (v.type() == VT_INTEGER && !v.hasMembers() && !v.attachment()) {
      setInt(v.intValue());
      return true;
    }
    return copy(v);
  }

  // The value copied into the variable (Variable::copyFrom, whatever it holds).
  __attribute__((noinline)) bool copy(const Variable& v) {
    Variable* p = place();
    if (!p) return false;
    p->copyFrom(v);
    return true;
  }

 private:
  Variable* home_ = nullptr;
  bool owned_ = false;
};

int EvalExpression(Interpreter& in, Variable& target, int required);
// A required expression whose target is a variable the expression may read
// itself: the target holds the first operand, and then each result, as soon
// as it is known.
int EvalExpressionInPlace(Interpreter& in, Variable& target);

// A required expression evaluated into `value`, which it starts from (an
// empty operand "()" gives it again).
int EvalExpressionValue(Interpreter& in, ExpressionValue& value);

// EvalExpressionValue for an expression whose flat form is `form`; leaves
// the token after it current. Only while a call runs (a call frame exists).
int EvalFlatArgument(Interpreter& in, const FlatExpression& form, ExpressionValue& value);
// The arguments of a built-in call from their flat forms, each made and
// counted in `call` as it begins; an argument that is a text (a plain text
// variable, a text of the script) is given as that text itself, read in
// place (flat forms run no call, so nothing changes it before the body has
// read it). Leaves the call's ")" current. Only while a call runs (a call
// frame exists).
int EvalFlatArguments(Interpreter& in, const FlatArguments& flat, BuiltinCall& call);

// Whether a condition's value holds: it is not zero.
int IsMadeTrue(const ExpressionValue& value);
inline int IsTrue(const ExpressionValue& value) { return value.isInt ? value.i != 0 : IsMadeTrue(value); }

}  // namespace zarn
