// Tables sorted by name: the one binary search over them, and the check,
// made at compile time, that a table is in the order the search needs.
#pragma once
#include <cstddef>

#include "core/String.h"

namespace zarn {

// True when every name of the table comes strictly after the one before it
// under compareNames. `nameOf(entry)` gives an entry's name.
template <class Entry, std::size_t N, class NameOf>
constexpr bool namesAscending(const Entry (&table)[N], NameOf nameOf) {
  for (std::size_t i = 1; i < N; ++i)
    if (compareNames(nameOf(table[i - 1]), nameOf(table[i])) >= 0) return false;
  return true;
}

// The index of the entry named `name` (letter case ignored), or -1.
template <class Entry, class NameOf>
int findSortedName(const Entry* table, int count, const char* name, NameOf nameOf) {
  int low = 0;
  while (count > 0) {
    int half = count / 2;
    int c = compareNames(name, nameOf(table[low + half]));
    if (c == 0) return low + half;
    if (c < 0) {
      count = half;
    } else {
      low += half + 1;
      count -= half + 1;
    }
  }
  return -1;
}

}  // namespace zarn
