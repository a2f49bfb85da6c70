// The list that a second Tab at the prompt shows under the line: the
// candidates of a completion in columns, sorted down each column, on at
// most the rows given.
#pragma once

namespace zarn {

class NameCompletion;

// Writes the candidates through the console's standard output, each row
// ending in a line feed, in columns that fit `width`; a name longer than a
// row is cut. When they need more than `rows` rows, the last row says how
// many were left out.
void listCandidates(const NameCompletion& names, int width, int rows);

}  // namespace zarn
