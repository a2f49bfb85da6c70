/*
 * Compiles each subroutine body into the interpreter's one Code object, follows the jump targets
 * found there, then prints the ops appended since the last print. The count of ops already listed
 * ties these steps together, so each op is printed once, in pc order. The compiled ops and
 * resolved targets stay in the machine afterwards.
 */
#include "language/Disassembler.h"

#include <cstdio>

#include "language/Compiler.h"
#include "language/Machine.h"
#include "language/Subroutine.h"
#include "runner/Interpreter.h"
#include "runner/ScriptRunner.h"

namespace zarn {

int ListScriptCode(Interpreter& in, void (*line)(const char* text, void* context), void* context) {
  if (!in.machine) in.machine = new Machine();
  Code* code = in.machine ? in.machine->code() : nullptr;
  if (!code) return 0;
  char text[320];
  // The initialisers of CONST and GLOBAL, compiled by the pre-scan.
  i32 listed = 0;
  const auto listTo = [&](i32 end) {
    for (; listed < end; ++listed) {
      char op[280];
      DescribeOp(*code, listed, op, sizeof op);
      std::snprintf(text, sizeof text, "%5d  %s", (int)listed, op);
      line(text, context);
    }
  };
  if (code->ops.count() > 0) {
    line("definitions", context);
    listTo(code->ops.count());
  }
  if (Subroutine* main = findSubroutine(in, "main")) main->isMain = true;
  for (ListNode* n = in.subroutines.first(); n; n = n->next) {
    Subroutine& sub = *static_cast<Subroutine*>(n);
    const i32 start = CompileEntry(in, *code, sub, sub.bodyPosition, kStatements);
    if (start < 0) return 0;
    std::snprintf(text, sizeof text, "sub %s (line %d, %d registers)", sub.name().c_str(),
                  (int)sub.bodyPosition.line, (int)sub.registerCount);
    line(text, context);
    // A start below `listed` means those ops are already printed: with 40 listed, a start of 12
    // gives the line "(at 12)" instead of a repeat.
    if (start < listed) {
      std::snprintf(text, sizeof text, "       (at %d)", (int)start);
      line(text, context);
    }
    // Then the code every jump of the body reaches, as its first arrival
    // would make it (a scan that fails leaves its target as it is).
    for (i32 t = 0; t < code->targets.count(); ++t) {
      // The loop reads the count anew each round, so targets appended by the CompileEntry below
      // are visited too.
      if (code->targets[t].pc >= 0) continue;
      SourcePosition at;
      EntryMode mode;
      const Target target = code->targets[t];
      if (!ScanForTarget(in, *code, target, at, mode, false)) continue;
      const i32 pc = CompileEntry(in, *code, sub, at, mode);
      if (pc < 0) return 0;
      code->targets[t].pc = pc;
    }
    // Listed only now, with the targets' pcs filled in, so that jumps can show where they lead.
    listTo(code->ops.count());
  }
  std::snprintf(text, sizeof text, "%d ops, %ld bytes of code and tables", (int)code->ops.count(),
                (long)code->bytes());
  line(text, context);
  return 1;
}

}  // namespace zarn
