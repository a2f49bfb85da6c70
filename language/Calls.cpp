/*
 * Builds the frame for a script call and reads a SUB header into a new Subroutine, whose
 * parameters fill the lowest slots of that frame.
 */
#include "language/Calls.h"

#include "core/Variable.h"
#include "language/Subroutine.h"
#include "language/EndOfStatement.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

CallFrame* NewFrame(Subroutine& sub) {
  CallFrame* frame = new CallFrame();
  if (!frame) return nullptr;
  frame->owner = &sub;
  // Room for every local the body's code names so far.
  const i32 locals = sub.localNames.count();
  if (locals > 0 && !frame->makeSlot(locals - 1)) {
    delete frame;
    return nullptr;
  }
  // Parameters take slots 0 to parameterCount - 1. Other locals may still be null, which
  // ReleaseFrame allows for.
  for (i32 i = sub.parameterCount - 1; i >= 0; --i) {
    if (!frame->makeSlot(i)) {
      delete frame;
      return nullptr;
    }
  }
  return frame;
}

// header -> SUB name "(" [ name { [","] name } [","] ] ")"
int DeclareSubroutine(Interpreter& in) {
  Lexer& lx = in.reader();
  if (lx.nextToken() != TK_IDENTIFIER) {
    reportErrorHere(in, ERR_UNEXPECTED, lx.text().c_str());
    return 0;
  }
  Subroutine* sub = new Subroutine();
  if (!sub) return outOfMemory(in);
  // From here the list holds it, so the error returns below leave it there and do not delete it.
  in.subroutines.append(sub);
  if (!sub->setName(lx.text())) return outOfMemory(in);
  if (lx.nextToken() != TK_LPAREN) {
    reportErrorHere(in, ERR_EXPECTED, "(");
    return 0;
  }
  lx.nextToken();
  while (lx.code() == TK_IDENTIFIER) {
    if (!sub->addLocalName(lx.text().c_str())) return outOfMemory(in);
    // Commas are optional: (a b) and (a, b,) both give two parameters, but (a,,b) stops at the
    // second comma and fails the ")" test.
    if (lx.nextToken() == TK_COMMA) lx.nextToken();
  }
  // Must be taken now: compiling the body adds its own locals to the same list.
  sub->parameterCount = (i16)sub->localNames.count();
  if (lx.code() != TK_RPAREN) {
    reportErrorHere(in, ERR_EXPECTED, ")");
    return 0;
  }
  if (!ExpectEndOfStatement(in)) return 0;
  lx.tell(sub->bodyPosition);
  return 1;
}

}  // namespace zarn
