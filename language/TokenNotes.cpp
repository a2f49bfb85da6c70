#include "language/TokenNotes.h"

#include "language/FlatExpression.h"

namespace zarn {

TokenNote::~TokenNote() {
  delete flat;
  delete arguments;
}

void TokenNotes::clear() {
  if (index_) {
    for (size_t i = 0; i < size_; ++i) delete index_[i];
    memFree(index_);
  }
  index_ = nullptr;
  size_ = 0;
}

TokenNote* TokenNotes::at(Interpreter& in, i32 at) {
  Lexer& lx = in.reader();
  if (generation_ != lx.cacheGeneration() || !index_) {
    clear();
    generation_ = lx.cacheGeneration();
    size_t n = lx.slotCount();
    if (n == 0 || n > (size_t)64 * 1024 * 1024) return nullptr;
    index_ = static_cast<TokenNote**>(memAlloc(n * sizeof(TokenNote*)));
    if (!index_) return nullptr;
    for (size_t i = 0; i < n; ++i) index_[i] = nullptr;
    size_ = n;
  }
  if (at < 0 || (size_t)at >= size_) return nullptr;
  TokenNote*& note = index_[at];
  if (!note) note = new TokenNote();
  return note;
}

TokenNote* NoteAt(Interpreter& in, i32 at) {
  if (!in.notes && !(in.notes = new TokenNotes())) return nullptr;
  return in.notes->at(in, at);
}

}  // namespace zarn
