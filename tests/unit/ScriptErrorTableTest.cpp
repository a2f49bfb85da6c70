// Every error a script can run into, with the exact report it prints: run
// in-process through the real shell and interpreter, one row per case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptHarness.h"
#include "core/Memory.h"
#include "platform/Stack.h"

namespace zarn {
namespace {

// The report of an error in C:\WORK\<script> at `line` (-1: none).
std::string report(int line, const std::string& message, const std::string& script = "T.ZSC") {
  std::string s = "Error running script 'C:\\WORK\\" + script + "'";
  if (line != -1) s += " (line " + std::to_string(line) + ")";
  return s + " : " + message + ".\r\n";
}

// A script whose main holds `body`: the body's first line is line 2.
std::string inMain(const std::string& body) { return "sub main()\n" + body + "end sub\n"; }

// "1,1,...,1": n arguments.
std::string ones(int n) {
  std::string s = "1";
  for (int i = 1; i < n; ++i) s += ",1";
  return s;
}

enum Setting { kPlain, kBreakInWaits, kSmallMemory };

struct ErrorCase {
  std::string script;    // the text of T.ZSC
  std::string expected;  // everything the command line prints
  std::string command = "T.ZSC";
  Setting setting = kPlain;
};

// Nested scripts every row can run besides T.ZSC: one that fails at line 3,
// one that runs that one, one that removes T.ZSC, and one that removes T.ZSC
// and then fails.
const char* const kBad = "sub main()\n  printl(\"bad runs\")\n  x = 1 y\nend sub\n";
const char* const kMid = "sub main()\n  printl(\"mid runs\")\n  exec(\"BAD.ZSC\")\n  printl(\"mid goes on\")\nend sub\n";
const char* const kRemove = "sub main()\n  rmfile(\"T.ZSC\")\nend sub\n";
const char* const kKill = "sub main()\n  rmfile(\"T.ZSC\")\n  x = 1 /\nend sub\n";

std::vector<ErrorCase> errorCases() {
  const std::string deepParens = std::string(100000, '(') + "1" + std::string(100000, ')');
  std::string deepIndex;
  for (int i = 0; i < 50000; ++i) deepIndex += "a[";
  deepIndex += "1" + std::string(50000, ']');

  return {
      // 1: a break is seen at the start of the next statement, without a line.
      {inMain("  sleep(1)\n  printl(\"never\")\n"), report(-1, "User break"), "T.ZSC", kBreakInWaits},
      {inMain("  break(0)\n  sleep(1)\n  printl(\"break dropped\")\n"), "break dropped\n", "T.ZSC", kBreakInWaits},

      // 2
      {inMain("  5 = x\n"), report(2, "Syntax error")},
      {inMain("  x = 1\n  (x) = 1\n"), report(3, "Syntax error")},
      {inMain("  x + 1\n"), report(2, "Syntax error")},
      {inMain("  CONST c = 1\n"), report(2, "Syntax error")},
      {inMain("  THEN\n"), report(2, "Syntax error")},
      {inMain("  \"text\"\n"), report(2, "Syntax error")},
      {inMain("  x = a..b\n"), report(2, "Syntax error")},
      {inMain("  a..b = 1\n"), report(2, "Syntax error")},
      // A header inside an open body is not one: END SUB of "other" closes main.
      {"sub main()\n  x = 1\nsub other()\nend sub\n", report(3, "Syntax error")},

      // 3: the elements of an endless array exhaust a small budget.
      {inMain("  FOR i = 1 TO 100000000\n    list[i] = i\n  NEXT\n"), report(3, "Out of memory"), "T.ZSC",
       kSmallMemory},

      // 3: a text is made whole or not at all. 32766 bytes is the longest;
      // joining past it, or past the memory, stops the script at that line.
      {inMain("  s = pad(\"\", 4096)\n  s = s # s # s # s\n  a = left(s, 16383) # left(s, 16383)\n"
              "  printl(len(a))\n  total = \"start\" # a\n  printl(\"never\", len(total))\n"),
       "32766\n" + report(6, "Out of memory")},
      {inMain("  a = pad(\"\", 4096) # pad(\"\", 4096) # pad(\"\", 1808)\n  printl(len(a))\n"
              "  b = a # a # a # a\n  printl(\"never\", len(b))\n"),
       "10000\n" + report(4, "Out of memory")},
      {inMain("  s = \"x\"\n  WHILE 1\n    s = s # s\n  WEND\n"), report(4, "Out of memory")},
      {inMain("  s = pad(\"\", 4096)\n  WHILE 1\n    n = n + 1\n    list[n] = s # n\n  WEND\n"),
       report(5, "Out of memory"), "T.ZSC", kSmallMemory},
      {inMain("  s = pad(\"\", 4096)\n  s = s # s # s # s # s # s # s # s\n  printl(\"never\")\n"),
       report(3, "Out of memory")},

      // 4: endless recursion of calls, of parentheses and of indexes.
      // A body is entered before its first line is read: the line is the header's.
      {"sub f(n)\n  f(n + 1)\nend sub\nsub main()\n  f(1)\nend sub\n", report(1, "Out of stack space")},
      {inMain("  x = 1\n  x = " + deepParens + "\n"), report(3, "Out of stack space")},
      {inMain("  x = " + deepIndex + "\n"), report(2, "Out of stack space")},

      // 5: no line number, for the script itself, a nested script, and a
      // script that cannot be reopened after exec.
      {"", report(-1, "Unable to open script file", "NOPE.ZSC"), "NOPE.ZSC"},
      {inMain("  printl(\"before\")\n  exec(\"NOPE.ZSC\")\n  printl(\"never\")\n"),
       "before\n" + report(-1, "Unable to open script file", "NOPE.ZSC")},
      {inMain("  exec(\"REMOVE.ZSC\")\n  printl(\"never\")\n"), report(-1, "Unable to open script file")},

      // 6
      {inMain("  x =\n"), report(2, "Expected 'expression'")},
      {inMain("  x = 1 +\n"), report(2, "Expected 'expression'")},
      {inMain("  x = 1 + ; comment\n"), report(2, "Expected 'expression'")},
      {inMain("  x = - -1\n"), report(2, "Expected 'expression'")},
      {inMain("  x = 2 * ,\n"), report(2, "Expected 'expression'")},
      {inMain("  printl(, 1)\n"), report(2, "Expected 'expression'")},
      {inMain("  printl(1,,)\n"), report(2, "Expected 'expression'")},
      {inMain("  x = (1 + 2\n"), report(2, "Expected ')'")},
      {inMain("  x = list[1\n"), report(2, "Expected ']'")},
      {inMain("  GOTO 5\n"), report(2, "Expected 'label'")},
      {inMain("  IF 1 x\n  END IF\n"), report(2, "Expected 'THEN'")},
      {inMain("  IF 0\n  ELSEIF 1 x\n  END IF\n"), report(3, "Expected 'THEN'")},
      {inMain("  WHILE 0\n    x = 1\n"), report(4, "Expected 'WEND'")},
      {inMain("  FOR i = 5 TO 1\n    x = 1\n"), report(4, "Expected 'NEXT'")},
      {inMain("  WHILE 1\n    EXITLOOP\n"), report(4, "Expected 'WEND'")},
      {inMain("  FOR 5 = 1 TO 2\n  NEXT\n"), report(2, "Expected 'variable'")},
      {inMain("  FOR i 1 TO 2\n  NEXT\n"), report(2, "Expected '='")},
      {inMain("  FOR i = 1 2\n  NEXT\n"), report(2, "Expected 'TO'")},
      {"CONST x 5\nsub main()\nend sub\n", report(1, "Expected '='")},
      {"sub main\nend sub\n", report(1, "Expected '('")},
      {"sub main(a\nend sub\n", report(1, "Expected ')'")},
      {"sub main(a, 1)\nend sub\n", report(1, "Expected ')'")},

      // 7
      {inMain("  x = 1 y\n"), report(2, "Unexpected 'y'")},
      {inMain("  END\n"), report(2, "Unexpected '<EOL>'")},
      {inMain("  END While\n"), report(2, "Unexpected 'While'")},
      {inMain("  x = 1 < 2 < 3\n"), report(2, "Unexpected '<'")},
      {inMain("  FOR i = 1 TO 3\n  NEXT i\n"), report(3, "Unexpected 'i'")},
      {inMain("  IF 1 THEN x = 1\n  END IF\n"), report(2, "Unexpected 'x'")},
      {inMain("  IF 0\n  ELSE now\n  END IF\n"), report(3, "Unexpected 'now'")},
      {inMain("  ExitLoop\n"), report(2, "Unexpected 'ExitLoop'")},
      {inMain("  printl(1 2)\n"), report(2, "Unexpected '2'")},
      {"sub f()\n  return 1\nend sub\nsub main()\n  f() = 2\nend sub\n", report(5, "Unexpected '='")},
      {inMain("  x = 1\nend sub junk\n"), report(3, "Unexpected 'junk'")},
      {"sub (a)\nend sub\n", report(1, "Unexpected '('")},
      {"one two\nsub main()\nend sub\n", report(1, "Unexpected 'two'")},
      {"lonely\nsub main()\n  printl(\"a lone word is ignored\")\nend sub\n", "a lone word is ignored\n"},
      {"End Sub\nsub main()\nend sub\n", report(1, "Unexpected 'Sub'")},
      {"sub main()\n  x = 1\n", report(3, "Unexpected 'end of file'")},
      {"sub main()\n  x = 1\nsub other()\n  y = 2\n", report(5, "Unexpected 'end of file'")},

      // 8
      {inMain("  x = 7 / 0\n"), report(2, "Divide by zero")},
      {inMain("  x = 7 % 0\n"), report(2, "Divide by zero")},
      {inMain("  x = 7 % 0.5\n"), report(2, "Divide by zero")},
      {inMain("  x = 7 / 0.0\n"), report(2, "Divide by zero")},
      {inMain("  x = 7 / \"\"\n"), report(2, "Divide by zero")},
      {inMain("  x = 7 / \"0x10\"\n"), report(2, "Divide by zero")},
      {inMain("  x = 7 / never\n"), report(2, "Divide by zero")},
      {inMain("  x = 7 / 0.5\n  x = 7 / \"0.5\"\n  x = 7 % 1.5\n  printl(\"no zero divisor\")\n"),
       "no zero divisor\n"},

      // 9: the arguments of a missing subroutine are not evaluated.
      {"sub noisy()\n  printl(\"noisy ran\")\nend sub\nsub main()\n  nosuch(noisy())\nend sub\n",
       report(5, "Subroutine 'nosuch' not found")},
      {inMain("  x = 1 + Missing(1)\n"), report(2, "Subroutine 'Missing' not found")},
      {"sub other()\nend sub\n", report(-1, "Subroutine 'main' not found")},
      {"", report(-1, "Subroutine 'main' not found")},
      {"CONST X = later()\nsub later()\nend sub\nsub main()\nend sub\n", report(1, "Subroutine 'later' not found")},

      // 10: labels belong to their subroutine.
      {inMain("  GOTO nowhere\n"), report(2, "Label 'nowhere' not found")},
      {"sub other()\nthere:\nend sub\nsub main()\n  GOTO there\nend sub\n", report(5, "Label 'there' not found")},

      // 11: the name as the header or the built-in table spells it.
      {"sub Pair(a, b)\nend sub\nsub main()\n  pair(1)\nend sub\n",
       report(4, "Wrong number of arguments to subroutine 'Pair'")},
      {"sub Pair(a, b)\nend sub\nsub main()\n  pair(1, 2, 3)\nend sub\n",
       report(4, "Wrong number of arguments to subroutine 'Pair'")},
      {"sub none()\nend sub\nsub main()\n  none(1)\nend sub\n",
       report(4, "Wrong number of arguments to subroutine 'none'")},
      {inMain("  x = MID(\"abc\")\n"), report(2, "Wrong number of arguments to subroutine 'mid'")},
      {inMain("  printl()\n"), report(2, "Wrong number of arguments to subroutine 'printl'")},
      {inMain("  print(" + ones(99) + ")\n  print(" + ones(100) + ")\n"),
       std::string(99, '1') + report(3, "Wrong number of arguments to subroutine 'print'")},
      {inMain("  argc(1)\n"), report(2, "Wrong number of arguments to subroutine 'argc'")},

      // 12
      {"sub a()\nend sub\nCONST X = 1\nsub main()\nend sub\n",
       report(3, "'CONST' or 'GLOBAL' definition must appear before subroutines")},
      {"GLOBAL A = 1\nsub a()\nend sub\nglobal B = 2\nsub main()\nend sub\n",
       report(4, "'CONST' or 'GLOBAL' definition must appear before subroutines")},

      // 13: only the variable a whole reference names is tested.
      {"CONST C = 1\nsub main()\n  C.x = 2\n  C[1] = 3\n  printl(C.x, C[1])\n  C = 2\nend sub\n",
       "23\n" + report(6, "You cannot assign a value to a constant")},
      {inMain("  zscenv = 1\n"), report(2, "You cannot assign a value to a constant")},
      {"CONST C = 1\nsub f()\n  C = 5\nend sub\nsub main()\n  f()\nend sub\n",
       report(3, "You cannot assign a value to a constant")},

      // 14, 15
      {inMain("  WEND\n"), report(2, "'WEND' without 'WHILE'")},
      {inMain("  FOR i = 1 TO 2\n  WEND\n"), report(3, "'WEND' without 'WHILE'")},
      {inMain("  NEXT\n"), report(2, "'NEXT' without 'FOR'")},
      {inMain("  WHILE 1\n  NEXT\n"), report(3, "'NEXT' without 'FOR'")},

      // 16: found only when a block has to be passed over.
      {inMain("  IF 0 THEN\n    x = 1\n"), report(4, "'IF' without 'END IF'")},
      {inMain("  IF 0 THEN\n    IF 1 THEN\n    END IF\n"), report(5, "'IF' without 'END IF'")},
      {inMain("  IF 1 THEN\n    x = 1\n  ELSE\n    x = 2\n"), report(6, "'IF' without 'END IF'")},
      {inMain("  IF 1 THEN\n    printl(\"no END IF needed\")\n"), "no END IF needed\n"},

      // 19, 20, 21
      {inMain("  close(0)\n"), report(2, "Bad file number")},
      {"sub f()\n  return 9\nend sub\nsub main()\n  close(f())\nend sub\n", report(5, "Bad file number")},
      {inMain("  x = readl(4)\n"), report(2, "Bad file number")},
      {inMain("  h = open(\"A.TXT\")\n  close(h)\n  writel(h, \"x\")\n"), report(4, "Bad file number")},
      {inMain("  FOR i = 1 TO 4\n    h = open(\"F\" # i # \".TXT\")\n  NEXT\n  printl(\"four open\")\n"
              "  h = open(\"F5.TXT\")\n"),
       "four open\n" + report(6, "Too many open files")},
      {inMain("  x = findnext(1)\n"), report(2, "Invalid argument")},
      {inMain("  h = open(\"A.TXT\", \"sideways\")\n"), report(2, "Invalid argument")},
      {inMain("  x = txputblock(1)\n"), report(2, "Invalid argument")},

      // The script is named as it was typed, made a full path.
      {inMain("  x = 1 y\n"), report(2, "Unexpected 'y'", "t.zsc"), "t.zsc"},
      // The first error is the one reported: an error deep in a call.
      {"sub inner(n)\n  IF n = 0 THEN\n    x = 1 / n\n  END IF\n  inner(n - 1)\nend sub\n"
       "sub main()\n  inner(3)\n  x = 1 y\nend sub\n",
       report(3, "Divide by zero")},
      // A nested script's error is reported once, by that script; every
      // script that started it stops without a report of its own.
      {inMain("  printl(\"outer runs\")\n  x = exec(\"BAD.ZSC\") + 1\n  printl(\"never\")\n"),
       "outer runs\nbad runs\n" + report(3, "Unexpected 'y'", "BAD.ZSC")},
      {inMain("  exec(\"MID.ZSC\")\n  printl(\"never\")\n"),
       "mid runs\nbad runs\n" + report(3, "Unexpected 'y'", "BAD.ZSC")},
      // ... even when the outer script cannot be reopened afterwards.
      {inMain("  exec(\"KILL.ZSC\")\n  printl(\"never\")\n"), report(3, "Expected 'expression'", "KILL.ZSC")},
      // A program that cannot be started is no script error.
      {inMain("  printl(exec(\"NOPROG\"))\n"), "Unable to execute \"NOPROG\" (error 0002).\n-1\n"},
      // EXIT stops every running script silently.
      {inMain("  exec(\"EXIT\")\n  printl(\"never\")\n"), ""},
  };
}

class ScriptErrorTable : public ::testing::Test {
 protected:
  void SetUp() override {
    stackBudget_ = stackBudget();
    memBudget_ = memBudget();
  }
  void TearDown() override {
    stackSetBudget(stackBudget_);
    memSetBudget(memBudget_);
  }

  ScriptHarness harness;
  size_t stackBudget_ = 0;
  size_t memBudget_ = 0;
};

TEST_F(ScriptErrorTable, EveryErrorReportsOnceWithItsLine) {
  std::vector<ErrorCase> cases = errorCases();
  for (const ErrorCase& c : cases) {
    harness.removeAllFiles();
    harness.putFile("T.ZSC", c.script);
    harness.putFile("BAD.ZSC", kBad);
    harness.putFile("MID.ZSC", kMid);
    harness.putFile("KILL.ZSC", kKill);
    harness.putFile("REMOVE.ZSC", kRemove);
    harness.putFile("A.TXT", "line\n");
    harness.setBreakDuringWaits(c.setting == kBreakInWaits);
    size_t before = memInUse();
    if (c.setting == kSmallMemory) memSetBudget(before + 256 * 1024);
    std::string out = harness.run(c.command);
    memSetBudget(memBudget_);
    EXPECT_EQ(out, c.expected) << "script:\n" << c.script.substr(0, 300);
    bool reported = c.expected.find("Error running script") != std::string::npos;
    EXPECT_EQ(harness.lastRunSucceeded(), !reported) << "status of:\n" << c.script.substr(0, 300);
    // Recycled records stay allocated where blocks are pooled.
    if (!kMemoryPooling) {
      EXPECT_EQ(memInUse(), before) << "blocks left behind by:\n" << c.script.substr(0, 300);
    }
  }
}

// A script that runs itself without end: the stack runs out either at the
// start of a nested script (which then is not run: exec gives -1) or at the
// start of a body (error 4, reported once). Either way it ends cleanly.
TEST_F(ScriptErrorTable, EndlessNestedScriptsEndCleanly) {
  harness.putFile("T.ZSC",
                  "sub main()\n  IF exec(\"T.ZSC\") = -1 THEN\n    printl(\"deepest\")\n  END IF\nend sub\n");
  stackSetBudget(2 * 1024 * 1024);
  size_t before = memInUse();
  std::string out = harness.run("T.ZSC");
  if (out != "deepest\n") {
    EXPECT_EQ(out.find("Error running script 'C:\\WORK\\T.ZSC' (line "), 0u) << out;
    EXPECT_NE(out.find(") : Out of stack space.\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  }
  if (!kMemoryPooling) {
    EXPECT_EQ(memInUse(), before);
  }
}

// Every allocation of a run fails in turn: the texts that # and the built-ins
// make are printed whole, or the run stops with a report; never a shorter
// text.
TEST_F(ScriptErrorTable, BuiltTextsAreWholeOrReported) {
  harness.putFile("T.ZSC",
                  "sub main()\n  s = \"abcdefgh\"\n  printl(left(s, 3))\n  printl(right(s, 3))\n"
                  "  printl(mid(s, 2, 3))\n  printl(pad(s, 12, 1) # \"|\")\n  printl(ucase(s) # lcase(\"XY\"))\n"
                  "  printl(s # 12 # 1.5)\nend sub\n");
  const std::string full = "abc\nfgh\nbcd\n  abcdefgh  |\nABCDEFGHxy\nabcdefgh121.5\n";
  ASSERT_EQ(harness.run("T.ZSC"), full);
  for (u64 n = 1;; ++n) {
    memFailAt(memAllocCount() + n);
    const std::string out = harness.run("T.ZSC");
    const bool injected = memFailureInjected();
    memFailAt(0);
    if (!injected) {
      EXPECT_EQ(out, full);
      break;
    }
    const size_t report = out.find("Error running script");
    const std::string printed = out.substr(0, report);
    // What was printed are whole lines of the full run, in order.
    EXPECT_EQ(full.compare(0, printed.size(), printed), 0) << "allocation " << n << ":\n" << out;
    ASSERT_LT(n, 5000u);
  }
}

}  // namespace
}  // namespace zarn
