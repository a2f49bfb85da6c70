/*
 * Keeps a table of note pointers, one per slot, for the reader's current cache generation. A
 * lookup under another generation starts a new table; the old one is freed or, while the cache is
 * held, retired until freeRetired().
 */
#include "language/TokenNotes.h"

#include "language/FlatExpression.h"

namespace zarn {

TokenNote::~TokenNote() {
  delete flat;
  delete arguments;
}

void TokenNotes::clear(bool retire) {
  if (index_) {
    TableHead* head = reinterpret_cast<TableHead*>(index_) - 1;
    // Pointers into a retired table's notes stay valid, as nothing in it is deleted yet.
    if (retire) {
      head->next = retired_;
      retired_ = head;
    } else {
      freeTable(head);
    }
  }
  index_ = nullptr;
  size_ = 0;
}

void TokenNotes::freeTable(TableHead* head) {
  TokenNote** index = reinterpret_cast<TokenNote**>(head + 1);
  // Slots never asked for are null, which delete ignores.
  for (size_t i = 0; i < head->size; ++i) delete index[i];
  memFree(head);
}

void TokenNotes::freeRetired() {
  while (TableHead* head = retired_) {
    retired_ = head->next;
    freeTable(head);
  }
}

TokenNote* TokenNotes::at(Interpreter& in, i32 at) {
  Lexer& lx = in.reader();
  if (generation_ != lx.cacheGeneration() || !index_) {
    clear(lx.cacheHeld());
    generation_ = lx.cacheGeneration();
    size_t n = lx.slotCount();
    if (n == 0 || n > (size_t)64 * 1024 * 1024) return nullptr;
    TableHead* head = static_cast<TableHead*>(memAlloc(sizeof(TableHead) + n * sizeof(TokenNote*)));
    if (!head) return nullptr;
    head->size = n;
    head->next = nullptr;
    index_ = reinterpret_cast<TokenNote**>(head + 1);
    for (size_t i = 0; i < n; ++i) index_[i] = nullptr;
    size_ = n;
  }
  // With n = 10, slots 0 to 9 pass.
  if (at < 0 || (size_t)at >= size_) return nullptr;
  TokenNote*& note = index_[at];
  // If this fails the slot stays null, so a later call tries again.
  if (!note) note = new TokenNote();
  return note;
}

TokenNote* NoteAt(Interpreter& in, i32 at) {
  if (!in.notes && !(in.notes = new TokenNotes())) return nullptr;
  return in.notes->at(in, at);
}

}  // namespace zarn
