/*
 * Lays out names that are already sorted into columns and writes them one row at a time. All
 * columns share one width, taken from the longest name, and the row count follows from how many
 * columns fit. Each row is built in a fixed buffer before it is written.
 */
#include "shell/CandidateList.h"

#include <cstdio>
#include <cstring>

#include "platform/Console.h"
#include "platform/Platform.h"
#include "shell/NameCompletion.h"

namespace zarn {

namespace {
constexpr int kGap = 2;  // blanks between columns
}

void listCandidates(const NameCompletion& names, int width, int rows) {
  const int count = (int)names.count();
  // Keeps a row inside the 256-byte buffer: at most 255 cells of names and blanks, plus the line
  // feed.
  if (width > 256) width = 256;
  if (count == 0 || width < kGap + 1 || rows < 1) return;
  int longest = 1;
  for (int i = 0; i < count; ++i) {
    int n = (int)std::strlen(names.name((size_t)i));
    if (n > longest) longest = n;
  }
  const int widest = width - 1;  // a full row would wrap the cursor to the next
  if (longest > widest) longest = widest;
  const int columnWidth = longest + kGap;
  const int fit = (widest + kGap) / columnWidth;
  const int columns = fit > 0 ? fit : 1;
  int needed = (count + columns - 1) / columns;
  int shown = count;
  if (needed > rows) {
    // With rows at 1 this gives 0, so only the count of names left out is written.
    needed = rows - 1;  // the last row tells how many more there are
    shown = needed * columns;
  }
  char row[256];
  for (int r = 0; r < needed; ++r) {
    int length = 0;
    for (int c = 0; c < columns; ++c) {
      // Seven names in three columns need 3 rows: row 0 takes 0, 3 and 6, row 1 takes 1 and 4.
      int index = c * needed + r;
      if (index >= shown) break;
      const char* name = names.name((size_t)index);
      int n = (int)std::strlen(name);
      if (n > longest) n = longest;
      if (c > 0) {
        while (length < c * columnWidth) row[length++] = ' ';
      }
      std::memcpy(row + length, name, (size_t)n);
      length += n;
    }
    row[length++] = '\n';
    console().writeStdout(row, (size_t)length);
  }
  if (shown < count) {
    char more[48];
    int n = std::snprintf(more, sizeof more, "(%d more)\n", count - shown);
    console().writeStdout(more, (size_t)n);
  }
}

}  // namespace zarn
