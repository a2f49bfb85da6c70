/*
 * Maps a word's text to its token code by searching two sorted tables, word operators before
 * keywords; a word in neither is an identifier.
 */
#include "lexer/TokenCode.h"

#include "core/SortedNames.h"

namespace zarn {

namespace {

// Both tables sorted under compareNames, as the search needs.
struct ReservedWord {
  const char* name;
  TokenCode code;
};
constexpr ReservedWord kWordOperators[] = {{"and", TK_AND}, {"or", TK_OR}};

// In the order of their codes, TK_CONST to TK_WHILE.
constexpr const char* kKeywords[] = {
    "const", "else", "elseif", "end",  "exitloop", "for",  "global", "goto", "if",
    "next",  "pcode", "return", "sub", "then",     "to",   "wend",   "while",
};
static_assert(TK_WHILE - TK_CONST + 1 == sizeof kKeywords / sizeof kKeywords[0],
              "keyword table and keyword codes must agree");
static_assert(namesAscending(kWordOperators, [](const ReservedWord& w) { return w.name; }),
              "word operators must be sorted");
static_assert(namesAscending(kKeywords, [](const char* k) { return k; }),
              "keywords must be sorted");

}  // namespace

TokenCode lookupReservedWord(const char* text) {
  // The search takes the table sizes as plain numbers, so 2 here and 17 below must follow any
  // change to the tables.
  int i = findSortedName(kWordOperators, 2, text, [](const ReservedWord& w) { return w.name; });
  if (i >= 0) return kWordOperators[i].code;
  i = findSortedName(kKeywords, 17, text, [](const char* k) { return k; });
  // The index gives the code: "goto" is at index 7, so it yields TK_CONST + 7, which is TK_GOTO
  // (0x0107).
  if (i >= 0) return (TokenCode)(TK_CONST + i);
  return TK_IDENTIFIER;
}

}  // namespace zarn
