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
#include "core/Types.h"

namespace zarn {

class Interpreter;
class Variable;

int EvalExpression(Interpreter& in, Variable& target, int required);
// A required expression whose target is a variable the expression may read
// itself: the target holds the first operand, and then each result, as soon
// as it is known.
int EvalExpressionInPlace(Interpreter& in, Variable& target);

int IsTrue(const Variable& value);
int IsZero(const Variable& value);

}  // namespace zarn
