#include "language/Code.h"

#include <cstdio>

#include "core/Variable.h"
#include "language/Subroutine.h"

namespace zarn {

Code::~Code() {
  for (i32 k = 0; k < texts.count(); ++k) delete texts[k];
  memFree(entries_);
  memFree(blockEnds_);
}

bool Code::blockEnd(i32 block, SourcePosition& out) const {
  if (!blockEnds_) return false;
  const u32 mask = (u32)blockRoom_ - 1;
  for (u32 k = ((u32)block * 2654435761u) & mask;; k = (k + 1) & mask) {
    if (blockEnds_[k].block < 0) return false;
    if (blockEnds_[k].block == block) {
      out = blockEnds_[k].end;
      return true;
    }
  }
}

void Code::addBlockEnd(i32 block, const SourcePosition& end) {
  if ((blockCount_ + 1) * 2 > blockRoom_) {
    // Without memory the scans only get slower.
    const i32 room = blockRoom_ ? blockRoom_ * 2 : 64;
    BlockEnd* grown = static_cast<BlockEnd*>(memAlloc((size_t)room * sizeof(BlockEnd)));
    if (!grown) return;
    for (i32 k = 0; k < room; ++k) grown[k].block = -1;
    const u32 mask = (u32)room - 1;
    for (i32 j = 0; j < blockRoom_; ++j) {
      if (blockEnds_[j].block < 0) continue;
      u32 k = ((u32)blockEnds_[j].block * 2654435761u) & mask;
      while (grown[k].block >= 0) k = (k + 1) & mask;
      grown[k] = blockEnds_[j];
    }
    memFree(blockEnds_);
    blockEnds_ = grown;
    blockRoom_ = room;
  }
  const u32 mask = (u32)blockRoom_ - 1;
  u32 k = ((u32)block * 2654435761u) & mask;
  while (blockEnds_[k].block >= 0) {
    if (blockEnds_[k].block == block) return;
    k = (k + 1) & mask;
  }
  blockEnds_[k] = BlockEnd{block, end};
  ++blockCount_;
}

namespace {
u32 entryKey(i32 filePos, EntryMode mode) { return (u32)filePos * 8u + mode; }
u32 entryHash(u32 key) { return key * 2654435761u; }
}  // namespace

i32 Code::entryAt(const SourcePosition& pos, EntryMode mode) const {
  if (!entries_) return -1;
  const u32 key = entryKey(pos.filePos, mode);
  const u32 mask = (u32)entryRoom_ - 1;
  for (u32 k = entryHash(key) & mask;; k = (k + 1) & mask) {
    const Entry& e = entries_[k];
    if (e.pc < 0) return -1;
    if (e.key == key) return e.pc;
  }
}

bool Code::growEntries() {
  const i32 room = entryRoom_ ? entryRoom_ * 2 : 32;
  Entry* grown = static_cast<Entry*>(memAlloc((size_t)room * sizeof(Entry)));
  if (!grown) return false;
  for (i32 k = 0; k < room; ++k) grown[k].pc = -1;
  const u32 mask = (u32)room - 1;
  for (i32 j = 0; j < entryRoom_; ++j) {
    const Entry& e = entries_[j];
    if (e.pc < 0) continue;
    u32 k = entryHash(e.key) & mask;
    while (grown[k].pc >= 0) k = (k + 1) & mask;
    grown[k] = e;
  }
  memFree(entries_);
  entries_ = grown;
  entryRoom_ = room;
  return true;
}

bool Code::addEntry(const SourcePosition& pos, EntryMode mode, i32 pc) {
  if ((entryCount_ + 1) * 4 > entryRoom_ * 3 && !growEntries()) return false;
  const u32 key = entryKey(pos.filePos, mode);
  const u32 mask = (u32)entryRoom_ - 1;
  u32 k = entryHash(key) & mask;
  while (entries_[k].pc >= 0) {
    if (entries_[k].key == key) return true;
    k = (k + 1) & mask;
  }
  entries_[k] = Entry{key, pc};
  ++entryCount_;
  return true;
}

i32 Code::addText(const char* s, i32 n) {
  String* t = new String();
  if (!t || !t->assign(s, n)) {
    delete t;
    return -1;
  }
  const i32 k = texts.add(t);
  if (k < 0) delete t;
  return k;
}

i32 Code::addGlobal(Variable* v) {
  for (i32 k = 0; k < globals.count(); ++k)
    if (globals[k] == v) return k;
  return globals.add(v);
}

size_t Code::bytes() const {
  return ops.bytes() + targets.bytes() + sites.bytes() + elements.bytes() +
         loops.bytes() + positions.bytes() + globals.bytes() + reals.bytes() + texts.bytes() +
         (size_t)entryRoom_ * sizeof(Entry) + (size_t)blockRoom_ * sizeof(BlockEnd);
}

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

}  // namespace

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

}  // namespace zarn
