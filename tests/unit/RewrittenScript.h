// A script and a second script, REWRITE.ZSC, that rewrites it while it runs
// (through exec): the tests of what a running script keeps about its own
// text.
#pragma once
#include <string>
#include <vector>

#include "ScriptHarness.h"

namespace zarn {

// T.ZSC made of the lines `before` (CR LF line ends, as writel writes
// them), and REWRITE.ZSC, which rewrites T.ZSC into the lines `after`. The
// same length line by line keeps every position of the one text a position
// of the other; shorter lines move what follows.
void putRewrittenScript(ScriptHarness& h, const std::vector<std::string>& before,
                        const std::vector<std::string>& after);

// The same from a table of lines: each the text before and the text after.
template <size_t N>
void putRewrittenScript(ScriptHarness& h, const char* const (&lines)[N][2]) {
  std::vector<std::string> before, after;
  for (const auto& line : lines) {
    before.push_back(line[0]);
    after.push_back(line[1]);
  }
  putRewrittenScript(h, before, after);
}

}  // namespace zarn
