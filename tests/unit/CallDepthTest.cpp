// Calls of script subroutines nest in the VM's own frames, not on the
// machine stack: the depth a script reaches is the same on every run and in
// every place, whatever ran before, and the limit gives one report.
#include <gtest/gtest.h>

#include <string>

#include "ScriptHarness.h"
#include "platform/Stack.h"

namespace zarn {
namespace {

const char* const kDepth =
    "sub d(n)\n"
    "  if n > 1\n"
    "    return d(n - 1) + 1\n"
    "  end if\n"
    "  return 1\n"
    "end sub\n";

// The deepest recursion the limit allows works on the first run of a call
// site and on later ones, in an expression and from a loop; one level more
// is "Out of stack space" at the header's line, however often it ran before.
TEST(CallDepth, TheLimitIsTheSameOnEveryRun) {
  const std::string most = std::to_string(callDepthLimit());
  ScriptHarness h;
  h.putFile("T.ZSC", "sub main()\n"
                     "  printl(d(" + most + "))\n"
                     "  printl(d(" + most + ") - d(" + most + "))\n"
                     "  for k = 1 to 2\n"
                     "    printl(d(" + most + "))\n"
                     "  next\n"
                     "  printl(d(" + most + " + 1))\n"
                     "  printl(\"never\")\n"
                     "end sub\n" +
                     std::string(kDepth));
  EXPECT_EQ(h.run("T.ZSC"), most + "\n0\n" + most + "\n" + most +
                                "\nError running script 'C:\\WORK\\T.ZSC' (line 10) : Out of stack space.\r\n");
}

// At least 100,000 levels fit, and a recursion that never ends stops with
// one report; the shell goes on with the next line.
TEST(CallDepth, DeepRecursionFitsAndEndlessRecursionStops) {
  ASSERT_GE(callDepthLimit(), 100000u);
  ScriptHarness h;
  h.putFile("T.ZSC", "sub main()\n  printl(d(100000))\nend sub\n" + std::string(kDepth));
  EXPECT_EQ(h.run("T.ZSC"), "100000\n");
  h.putFile("E.ZSC", "sub main()\n  e(1)\nend sub\nsub e(n)\n  e(n + 1)\nend sub\n");
  EXPECT_EQ(h.run("E.ZSC"), "Error running script 'C:\\WORK\\E.ZSC' (line 4) : Out of stack space.\r\n");
  EXPECT_EQ(h.run("T.ZSC"), "100000\n");
}

}  // namespace
}  // namespace zarn
