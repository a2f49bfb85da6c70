/*
 * Stores the tables of compiled code and finds compiled places again by file position. Two hash
 * tables do the finding: one maps a position and mode to a pc, the other maps an opened block to
 * its end. Both probe linearly in a room that is a power of two, and nothing is removed, so a
 * lookup may stop at the first free cell. A failed growth is an error for entries, but for block
 * ends it only drops the record.
 */
#include "language/Code.h"

#include "core/Variable.h"
#include "language/Subroutine.h"

namespace zarn {

Code::~Code() {
  // The table frees its array of pointers but not the strings, so they go first.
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
  // Keeps the table at most half full, so probes always meet a free cell: with room 64, the 33rd
  // block doubles it to 128.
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
// The five modes fit below the factor 8, so one position can have an entry in each: position 100
// with kAfterToken (2) gives 802.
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
    // The mask has changed, so each key is placed afresh.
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
  // At most three quarters full: with room 32, the 25th entry makes it grow.
  if ((entryCount_ + 1) * 4 > entryRoom_ * 3 && !growEntries()) return false;
  const u32 key = entryKey(pos.filePos, mode);
  const u32 mask = (u32)entryRoom_ - 1;
  u32 k = entryHash(key) & mask;
  while (entries_[k].pc >= 0) {
    // The first pc recorded stays, and this counts as success.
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
  // The table did not take the string, so it is still owned here.
  if (k < 0) delete t;
  return k;
}

i32 Code::addForLoop(const SourcePosition& body, i32 block) {
  // Both ways out scan for the same NEXT. They differ in what follows: skip still checks the end
  // of that line, done reads statements at once.
  const i32 skip = targets.add(Target{body, kScanForEnd, kAfterToken, -1, block});
  const i32 done = targets.add(Target{body, kScanForEnd, kStatements, -1, block});
  return skip < 0 || done < 0 ? -1 : loops.add(LoopRecord{body, skip, done});
}

i32 Code::addGlobal(Variable* v) {
  // Each global gets one index, which the compiler passes around as -1 - index: index 0 becomes
  // -1, apart from slots.
  for (i32 k = 0; k < globals.count(); ++k)
    if (globals[k] == v) return k;
  return globals.add(v);
}

size_t Code::bytes() const {
  // Counts reserved room, not filled cells, and for texts only the pointers.
  return ops.bytes() + targets.bytes() + sites.bytes() + elements.bytes() +
         loops.bytes() + positions.bytes() + globals.bytes() + reals.bytes() + texts.bytes() +
         (size_t)entryRoom_ * sizeof(Entry) + (size_t)blockRoom_ * sizeof(BlockEnd);
}

}  // namespace zarn
