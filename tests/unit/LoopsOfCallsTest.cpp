// A loop belongs to the call that opened it: WEND, NEXT and EXITLOOP see
// only the loops of their own call, and every loop a call leaves open (by
// RETURN, END SUB or GOTO) is gone when the call ends, whatever its nested
// calls did meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "ScriptHarness.h"

namespace zarn {
namespace {

// The report of an error in C:\WORK\T.ZSC at `line`.
std::string report(int line, const std::string& message) {
  return "Error running script 'C:\\WORK\\T.ZSC' (line " + std::to_string(line) + ") : " + message + ".\r\n";
}

struct LoopCase {
  const char* what;
  std::string script;
  std::string expected;
};

// A WEND, NEXT or EXITLOOP in a call whose callers have loops open, but
// which has none of its kind itself, is an error at its own line: it never
// goes back to a loop of another call (which would run that loop's
// condition or counter and body in the wrong call).
TEST(LoopsOfCalls, ALoopStatementWithoutALoopOfItsOwnCallIsAnError) {
  const LoopCase cases[] = {
      {"WEND in a nested call, a WHILE open in main and one left by RETURN after it",
       "sub main()\n"
       "  go = 1\n"
       "  while go\n"
       "    printl(\"main \", go)\n"
       "    f0()\n"
       "    go = 0\n"
       "  wend\n"
       "  printl(\"main done\")\n"
       "end sub\n"
       "sub f0()\n"
       "  n = 5\n"
       "  g()\n"
       "  while n < 7\n"
       "    printl(\"f0 \", n)\n"
       "    n = n + 1\n"
       "    return 1\n"
       "  wend\n"
       "end sub\n"
       "sub g()\n"
       "  wend\n"
       "  printl(\"g goes on\")\n"
       "end sub\n",
       "main 1\n" + report(20, "'WEND' without 'WHILE'")},
      {"NEXT in a nested call, a FOR open in main and one left by RETURN after it",
       "sub main()\n"
       "  for i = 1 to 2\n"
       "    printl(\"main \", i)\n"
       "    f0()\n"
       "  next\n"
       "  printl(\"main done \", i)\n"
       "end sub\n"
       "sub f0()\n"
       "  g()\n"
       "  for j = 1 to 3\n"
       "    printl(\"f0 \", j)\n"
       "    return 1\n"
       "  next\n"
       "end sub\n"
       "sub g()\n"
       "  next\n"
       "  printl(\"g goes on\")\n"
       "end sub\n",
       "main 1\n" + report(16, "'NEXT' without 'FOR'")},
      {"NEXT after a call left its FOR by RETURN: the caller's NEXT sees its own loop, the callee's next "
       "NEXT none",
       "sub main()\n"
       "  for i = 1 to 2\n"
       "    printl(\"main \", i, \" \", f0(i))\n"
       "  next\n"
       "end sub\n"
       "sub f0(n)\n"
       "  if n = 2 then\n"
       "    next\n"
       "  end if\n"
       "  for j = 7 to 9\n"
       "    return j\n"
       "  next\n"
       "end sub\n",
       "main 1 7\n" + report(8, "'NEXT' without 'FOR'")},
      {"WEND in a call whose own loop is a FOR, main in a WHILE",
       "sub main()\n"
       "  w = 0\n"
       "  while w < 3\n"
       "    w = w + 1\n"
       "    printl(\"main \", w)\n"
       "    f0()\n"
       "  wend\n"
       "end sub\n"
       "sub f0()\n"
       "  for j = 1 to 2\n"
       "    wend\n"
       "  next\n"
       "end sub\n",
       "main 1\n" + report(11, "'WEND' without 'WHILE'")},
      {"NEXT in a call whose own WHILE was left by GOTO, main in a FOR",
       "sub main()\n"
       "  for i = 1 to 3\n"
       "    printl(\"main \", i)\n"
       "    f0()\n"
       "  next\n"
       "end sub\n"
       "sub f0()\n"
       "  while 1\n"
       "    goto out\n"
       "  wend\n"
       "out:\n"
       "  next\n"
       "end sub\n",
       "main 1\n" + report(12, "'NEXT' without 'FOR'")},
      {"EXITLOOP in a nested call, main in loops of both kinds",
       "sub main()\n"
       "  while 1\n"
       "    for i = 1 to 3\n"
       "      printl(\"main \", i)\n"
       "      f0()\n"
       "    next\n"
       "  wend\n"
       "end sub\n"
       "sub f0()\n"
       "  ExitLoop\n"
       "end sub\n",
       "main 1\n" + report(10, "Unexpected 'ExitLoop'")},
      {"NEXT at the bottom of a recursion whose every level is in a FOR",
       "sub main()\n"
       "  printl(rec(3))\n"
       "end sub\n"
       "sub rec(n)\n"
       "  if n = 0 then\n"
       "    next\n"
       "  end if\n"
       "  for i = n to n + 1\n"
       "    printl(\"level \", n, \" turn \", i)\n"
       "    r = rec(n - 1)\n"
       "  next\n"
       "  return r\n"
       "end sub\n",
       "level 3 turn 3\nlevel 2 turn 2\nlevel 1 turn 1\n" + report(6, "'NEXT' without 'FOR'")},
  };
  ScriptHarness h;
  for (const LoopCase& c : cases) {
    h.putFile("T.ZSC", c.script);
    EXPECT_EQ(h.run("T.ZSC"), c.expected) << c.what;
  }
}

// Calls that leave loops open in every way, with nested calls that run loops
// of their own (to their ends, by EXITLOOP, and a NEXT that ends a WHILE of
// the same call left by GOTO): every loop goes on with its own condition,
// counter and body, in its own call.
TEST(LoopsOfCalls, LoopsLeftOpenGoWithTheirCall) {
  const LoopCase cases[] = {
      {"callees leaving loops by RETURN, END SUB without NEXT or WEND, and GOTO, inside main's loops",
       "sub main()\n"
       "  out = \"\"\n"
       "  for i = 1 to 3\n"
       "    w = 0\n"
       "    while w < 2\n"
       "      w = w + 1\n"
       "      out = out # byReturn(i) # \",\" # forToEnd(w) # \",\" # whileToEnd(w) # \",\" # byGoto(i) # \" \"\n"
       "    wend\n"
       "    out = out # \"/ \"\n"
       "  next\n"
       "  printl(out, \"i \", i, \" w \", w)\n"
       "end sub\n"
       "; loops of its own: run through, one left by EXITLOOP, one left by GOTO and\n"
       "; ended by the NEXT of its FOR\n"
       "sub own(k)\n"
       "  s = 0\n"
       "  for a = 1 to k\n"
       "    while 1\n"
       "      s = s + a\n"
       "      goto nextA\n"
       "    wend\n"
       "nextA:\n"
       "  next\n"
       "  w = 0\n"
       "  while 1\n"
       "    w = w + 1\n"
       "    if w >= k then\n"
       "      exitloop\n"
       "    end if\n"
       "  wend\n"
       "  return s * 10 + w\n"
       "end sub\n"
       "sub byReturn(n)\n"
       "  while 1\n"
       "    for j = 1 to 5\n"
       "      if j = n then\n"
       "        return own(j)\n"
       "      end if\n"
       "    next\n"
       "  wend\n"
       "end sub\n"
       "sub forToEnd(n)\n"
       "  for j = n to 9\n"
       "    r = own(j)\n"
       "    return r\n"
       "end sub\n"
       "sub whileToEnd(n)\n"
       "  while n\n"
       "    r = own(n + 1)\n"
       "    return r\n"
       "end sub\n"
       "sub byGoto(n)\n"
       "  for j = 1 to 3\n"
       "    while j <= n\n"
       "      r = own(j)\n"
       "      goto done\n"
       "    wend\n"
       "  next\n"
       "done:\n"
       "  return r\n"
       "end sub\n",
       "11,11,32,11 11,32,63,11 / 32,11,32,11 32,32,63,11 / 63,11,32,11 63,32,63,11 / i 4 w 2\n"},
      {"a recursion whose levels go round their loops around deeper calls that leave theirs by RETURN",
       "sub main()\n"
       "  printl(rec(2))\n"
       "end sub\n"
       "sub rec(n)\n"
       "  s = \"\"\n"
       "  for i = 1 to 2\n"
       "    w = 0\n"
       "    while w < 2\n"
       "      w = w + 1\n"
       "      if n > 0 then\n"
       "        s = s # rec(n - 1)\n"
       "      end if\n"
       "    wend\n"
       "    s = s # n\n"
       "    if i = 2 then\n"
       "      return \"[\" # s # \"]\"\n"
       "    end if\n"
       "  next\n"
       "end sub\n",
       "[[[00][00]1[00][00]1][[00][00]1[00][00]1]2[[00][00]1[00][00]1][[00][00]1[00][00]1]2]\n"},
      {"a later call of a subroutine that left its FOR by RETURN starts afresh, its counter too",
       "sub main()\n"
       "  for i = 1 to 3\n"
       "    printl(f0(i))\n"
       "  next\n"
       "  printl(\"i \", i)\n"
       "end sub\n"
       "sub f0(n)\n"
       "  out = \"j\" # j\n"
       "  for j = 1 to n\n"
       "    out = out # \" \" # j\n"
       "    if j = 2 then\n"
       "      return out\n"
       "    end if\n"
       "  next\n"
       "  return out # \" to the end\"\n"
       "end sub\n",
       "j 1 to the end\nj 1 2\nj 1 2\ni 4\n"},
  };
  ScriptHarness h;
  for (const LoopCase& c : cases) {
    h.putFile("T.ZSC", c.script);
    EXPECT_EQ(h.run("T.ZSC"), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace zarn
