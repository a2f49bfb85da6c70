// zdis SCRIPT: lists the code the interpreter makes of a script's
// subroutines, op by op (a developer's tool; see language/Code.h for the
// ops). Every subroutine's body is compiled as execution arriving there
// would compile it, with the code at the end of every jump the body can
// take (each jump shows where its scan starts and the pc it reaches). The
// script is pre-scanned as for a run, so its CONST and GLOBAL definitions
// run; nothing else does.
#include <cstdio>
#include <cstring>

#include "language/Code.h"
#include "language/Compiler.h"
#include "language/Machine.h"
#include "language/Subroutine.h"
#include "runner/Interpreter.h"
#include "runner/ScriptRunner.h"
#include "shell/CommandShell.h"
#include "shell/ProgramStart.h"

namespace zarn {

namespace {

// How an op's operands read in a listing.
enum Shape : u8 {
  kNone,        //
  kLine,        // c line (b statements)
  kTrap,        // a code, c text
  kPc,          // c pc
  kTarget,      // c target
  kRegPc,       // a, c pc
  kRegTarget,   // a, c target
  kReg,         // a
  kRegInt,      // a, c
  kRegText,     // a, c text
  kRegReal,     // a, c real
  kRegReg,      // a, b
  kRegSlot,     // a, b slot
  kRegGlobal,   // a, c global
  kRegRegText,  // a, b, c text
  kRegRegElem,  // a, b, c element
  kCall,        // a, b, c site
  kPosition,    // c position
  kLoop,        // c loop record
  kText,        // c text
  kBinaryInt,   // a, b operator, c
  kBinaryLocal, // a, b slot, c operator
};

struct OpInfo {
  const char* name;
  Shape shape;
};

const OpInfo kOps[OP_COUNT] = {
    {"STMT", kLine},          {"LINE", kLine},           {"TRAP", kTrap},
    {"JUMP", kPc},            {"JUMP_T", kTarget},       {"JUMPF", kRegPc},
    {"JUMPF_T", kRegTarget},  {"END", kNone},            {"RETURN", kReg},
    {"WHILE", kPosition},     {"LOOPF_T", kRegTarget},   {"LOOPF", kRegPc},
    {"WEND", kNone},          {"FOR_LOCAL", kRegSlot},   {"FOR_GLOBAL", kRegGlobal},
    {"FOR_REF", kRegReg},     {"FOR_LIMIT", kReg},       {"FOR_TEST", kLoop},
    {"NEXT", kNone},          {"EXITLOOP", kText},       {"EXIT_JUMP", kLoop},
    {"EMPTY", kReg},          {"INT", kRegInt},          {"TEXT", kRegText},
    {"REAL", kRegReal},       {"MOVE", kRegReg},         {"GET_LOCAL", kRegSlot},
    {"GET_GLOBAL", kRegGlobal}, {"SET_LOCAL", kRegSlot}, {"SET_GLOBAL", kRegGlobal},
    {"SETTLE", kReg},         {"REF", kRegText},         {"REF_INDEX", kRegReg},
    {"REF_APPEND", kRegText}, {"GET_REF", kRegReg},      {"SET_REF", kRegReg},
    {"GET_ELEMENT", kRegRegElem}, {"SET_ELEMENT", kRegRegElem}, {"GET_INITIAL", kRegReg},
    {"ADD", kRegReg},         {"SUB", kRegReg},          {"MUL", kRegReg},
    {"DIV", kRegReg},         {"MOD", kRegReg},          {"CONCAT", kRegReg},
    {"BITAND", kRegReg},      {"BITOR", kRegReg},        {"BITXOR", kRegReg},
    {"AND", kRegReg},         {"OR", kRegReg},           {"EQ", kRegReg},
    {"NE", kRegReg},          {"LT", kRegReg},           {"GT", kRegReg},
    {"LE", kRegReg},          {"GE", kRegReg},           {"NEG", kReg},
    {"BINARY_INT", kBinaryInt}, {"BINARY_LOCAL", kBinaryLocal},
    {"ADD_INT", kBinaryInt},  {"SUB_INT", kBinaryInt},   {"EQ_INT", kBinaryInt},
    {"NE_INT", kBinaryInt},   {"LT_INT", kBinaryInt},    {"GT_INT", kBinaryInt},
    {"LE_INT", kBinaryInt},   {"GE_INT", kBinaryInt},    {"MUL_INT", kBinaryInt},
    {"DIV_INT", kBinaryInt},  {"MOD_INT", kBinaryInt},   {"STMT_NEXT", kLine},
    {"CALL", kCall},          {"CALL_BUILTIN", kCall},   {"FIND_CALLEE", kReg},
    {"CALL_FOUND", kCall},
};

const char* targetText(const Code& code, i32 t, char* buf, size_t room) {
  const Target& target = code.targets[t];
  static const char* const kScans[] = {"while-end", "for-end", "branch", "end-if", "label"};
  static const char* const kModes[] = {"statements", "skip-line", "after-token", "elseif", "while"};
  if (target.pc >= 0)
    std::snprintf(buf, room, "%s from %d -> %d", kScans[target.scan], (int)target.from.filePos, (int)target.pc);
  else
    std::snprintf(buf, room, "%s from %d, %s", kScans[target.scan], (int)target.from.filePos, kModes[target.after]);
  return buf;
}

const char* OpName(u8 code) { return code < OP_COUNT ? kOps[code].name : "?"; }

void DescribeOp(const Code& code, i32 pc, char* out, size_t room) {
  const Op& op = code.ops[pc];
  const char* name = OpName(op.code);
  char t[96], u[96];
  const char* text = "";
  if (op.code < OP_COUNT) {
    switch (kOps[op.code].shape) {
      case kRegText:
      case kRegRegText:
      case kTrap:
      case kText:
        text = op.c >= 0 && op.c < code.texts.count() ? code.text(op.c).c_str() : "";
        break;
      default:
        break;
    }
  }
  switch (op.code < OP_COUNT ? kOps[op.code].shape : kNone) {
    case kNone: std::snprintf(out, room, "%-12s", name); break;
    case kLine:
      if (op.code == OP_STMT || op.code == OP_STMT_NEXT)
        std::snprintf(out, room, "%-12s line %d (%u) at %d", name, (int)(i16)op.a, (unsigned)(op.b & ~kStatementPending),
                      (int)op.c);
      else
        std::snprintf(out, room, "%-12s line %d", name, (int)op.c);
      break;
    case kTrap: std::snprintf(out, room, "%-12s error %u \"%s\"", name, (unsigned)op.a, op.c < 0 ? "" : text); break;
    case kPc: std::snprintf(out, room, "%-12s %d", name, (int)op.c); break;
    case kTarget: std::snprintf(out, room, "%-12s %s", name, targetText(code, op.c, t, sizeof t)); break;
    case kRegPc: std::snprintf(out, room, "%-12s r%u %d", name, (unsigned)op.a, (int)op.c); break;
    case kRegTarget:
      std::snprintf(out, room, "%-12s r%u %s", name, (unsigned)op.a, targetText(code, op.c, t, sizeof t));
      break;
    case kReg: std::snprintf(out, room, "%-12s r%u", name, (unsigned)op.a); break;
    case kRegInt: std::snprintf(out, room, "%-12s r%u %d", name, (unsigned)op.a, (int)op.c); break;
    case kRegText: std::snprintf(out, room, "%-12s r%u \"%s\"", name, (unsigned)op.a, text); break;
    case kRegReal: std::snprintf(out, room, "%-12s r%u %g", name, (unsigned)op.a, (double)code.reals[op.c]); break;
    case kRegReg: std::snprintf(out, room, "%-12s r%u r%u", name, (unsigned)op.a, (unsigned)op.b); break;
    case kRegSlot: std::snprintf(out, room, "%-12s r%u slot %u", name, (unsigned)op.a, (unsigned)op.b); break;
    case kRegGlobal:
      std::snprintf(out, room, "%-12s r%u global %s", name, (unsigned)op.a, code.globals[op.c]->name().c_str());
      break;
    case kRegRegText: std::snprintf(out, room, "%-12s r%u r%u \"%s\"", name, (unsigned)op.a, (unsigned)op.b, text); break;
    case kRegRegElem: {
      const ElementSite& e = code.elements[op.c];
      std::snprintf(out, room, "%-12s r%u [r%u] of %s", name, (unsigned)op.a, (unsigned)op.b,
                    code.text(e.name).c_str());
      break;
    }
    case kCall: {
      const CallSite& s = code.sites[op.c];
      std::snprintf(out, room, "%-12s r%u %s(r%u, %d)", name, (unsigned)op.a, code.text(s.name).c_str(),
                    (unsigned)op.b, (int)s.argumentCount);
      break;
    }
    case kPosition: std::snprintf(out, room, "%-12s at %d", name, (int)code.positions[op.c].filePos); break;
    case kLoop: {
      const LoopRecord& l = code.loops[op.c];
      std::snprintf(out, room, "%-12s body %d, skip %s, done %s", name, (int)l.body.filePos,
                    targetText(code, l.skip, t, sizeof t), targetText(code, l.done, u, sizeof u));
      break;
    }
    case kText: std::snprintf(out, room, "%-12s \"%s\"", name, text); break;
    case kBinaryInt:
      std::snprintf(out, room, "%-12s r%u %s %d", name, (unsigned)op.a, OpName((u8)op.b), (int)op.c);
      break;
    case kBinaryLocal:
      std::snprintf(out, room, "%-12s r%u %s slot %u", name, (unsigned)op.a, OpName((u8)op.c), (unsigned)op.b);
      break;
  }
}

// The listing, a line at a time; 0 when memory ran out.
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
    if (start < listed) {
      std::snprintf(text, sizeof text, "       (at %d)", (int)start);
      line(text, context);
    }
    // Then the code every jump of the body reaches, as its first arrival
    // would make it (a scan that fails leaves its target as it is).
    for (i32 t = 0; t < code->targets.count(); ++t) {
      if (code->targets[t].pc >= 0) continue;
      SourcePosition at;
      EntryMode mode;
      const Target target = code->targets[t];
      if (!ScanForTarget(in, *code, target, at, mode, false)) continue;
      const i32 pc = CompileEntry(in, *code, sub, at, mode);
      if (pc < 0) return 0;
      code->targets[t].pc = pc;
    }
    listTo(code->ops.count());
  }
  std::snprintf(text, sizeof text, "%d ops, %ld bytes of code and tables", (int)code->ops.count(),
                (long)code->bytes());
  line(text, context);
  return 1;
}

}  // namespace
}  // namespace zarn

namespace {

struct Request {
  char** vector;
  int count;
};

void printLine(const char* text, void*) { std::printf("%s\n", text); }

int listMain(void* arg) {
  Request& request = *static_cast<Request*>(arg);
  zarn::CommandShell* shell = new zarn::CommandShell();
  if (!shell) return 1;
  int status = 1;
  if (zarn::loadScript(*shell, request.vector, request.count) &&
      zarn::ListScriptCode(*shell, printLine, nullptr))
    status = 0;
  std::fflush(stdout);
  delete shell;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: zdis SCRIPT\n");
    return 2;
  }
  Request request{argv + 1, 1};
  return zarn::runOnHost(listMain, &request, "zdis");
}
