// What the statement machinery learns about the script as its statements
// run, by the reader's cache slot of a token or a saved file position: what
// a name resolved to in a call, the callee of a call, where a block scan
// ended. Notes belong to one reading of the file (one cacheGeneration of the
// reader) and are made lazily; without memory for them, nothing is noted
// and everything is found again.
#pragma once
#include "core/Memory.h"
#include "lexer/SourcePosition.h"
#include "lexer/Lexer.h"
#include "lexer/TokenCode.h"
#include "runner/Interpreter.h"

namespace zarn {

class Interpreter;
class Variable;

struct FlatExpression;
struct FlatArguments;

struct TokenNote : HeapObject {
  ~TokenNote();
  // A bare name: the slot of the local it names in every call of `owner`
  // (the subroutine whose body holds it); or the variable (a global) it
  // named in the call with this frame serial.
  const void* owner = nullptr;
  i32 slot = -1;
  u64 frameSerial = 0;
  Variable* target = nullptr;
  // The subroutine or built-in a call of the name reaches.
  const void* callee = nullptr;
  // A scan for the close of a block from this position (`scanOpen` names
  // its open keyword, 0 none yet): the token it ended at, and its line.
  Lexer::CachedToken* scanToken = nullptr;
  i16 scanLine = 0;
  bool calleeIsBuiltin = false;
  TokenCode scanOpen = 0;
  // An expression that starts here: its flat form (owned), or whether it was
  // found to have none.
  FlatExpression* flat = nullptr;
  bool notFlat = false;
  // A call of this name whose arguments all have flat forms: they (owned).
  FlatArguments* arguments = nullptr;
  // A statement that starts with this name and assigns to it (or to its
  // element, by an index that has a flat form: `assignedIndex`) a right side
  // with a flat form (`assigned`, whose end is where the statement goes on).
  const FlatExpression* assigned = nullptr;
  const FlatExpression* assignedIndex = nullptr;
  // When `assigned` ends at a line end: the first token of the next line,
  // once found, and its note when it is a bare name.
  Lexer::CachedToken* following = nullptr;
  TokenNote* followingNote = nullptr;
  // A condition (IF, ELSEIF, WHILE) that starts here and has a flat form, or
  // a FOR statement whose counter this name is, from an integer start
  // (`forStart`) to a limit with a flat form (`forLimit`): the line end its
  // statement ended at.
  Lexer::CachedToken* lineEnd = nullptr;
  const FlatExpression* forLimit = nullptr;
  i32 forStart = 0;
};

// The notes of one interpreter (Interpreter::notes owns them).
class TokenNotes : public HeapObject {
 public:
  ~TokenNotes() {
    clear(false);
    freeRetired();
  }
  TokenNote* at(Interpreter& in, i32 at);
  // The notes by slot, valid until the next at() or the generation changes;
  // null when they are not those of `generation`.
  TokenNote* const* table(u32 generation) const { return generation == generation_ ? index_ : nullptr; }
  // The tables of earlier readings put aside while the reader's token cache
  // was held: freed once no hold is left.
  void freeRetired();

 private:
  // The block of a table, in front of its notes.
  struct TableHead {
    size_t size;
    TableHead* next;
  };
  // `retire`: the table is put aside instead of freed.
  void clear(bool retire);
  static void freeTable(TableHead* head);
  TokenNote** index_ = nullptr;
  size_t size_ = 0;
  u32 generation_ = 0;
  TableHead* retired_ = nullptr;
};

// The note of slot or position `at` of the reading in progress, made when
// missing; null when `at` is out of range or memory runs out.
TokenNote* NoteAt(Interpreter& in, i32 at);
// NoteAt for the slot of a token of the reader's token cache, or a position
// within this reading of the file (unchecked).
inline TokenNote* NoteOfSlot(Interpreter& in, i32 slot) {
  TokenNote* const* notes = in.notes ? in.notes->table(in.reader().cacheGeneration()) : nullptr;
  return notes && notes[slot] ? notes[slot] : NoteAt(in, slot);
}
// The note of the current token when it is a bare name from the reader's
// token cache, else null.
inline TokenNote* NameNote(Interpreter& in) {
  Lexer& lx = in.reader();
  return lx.plainCachedName() ? NoteOfSlot(in, lx.tokenSlot()) : nullptr;
}

}  // namespace zarn
