// Nesting on one line, of every kind that recurses on the machine stack:
// calls in the arguments of calls (script subroutines and built-ins),
// parentheses, index expressions, in every statement that evaluates an
// expression. Nested far beyond the stack budget, each stops the script with
// one "Out of stack space" report; nested less deeply, each gives its value,
// on every run (later runs go from what the first one left). Blocks nested
// as deep take no machine stack at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptHarness.h"

namespace zarn {
namespace {

// `open` `levels` times, then `inner`, then `close` as often.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

const char* const kSubroutines =
    "sub f(n)\n"
    "  return n\n"
    "end sub\n"
    "sub both(m, n)\n"
    "  return m + n\n"
    "end sub\n";

// The body of main around `lines`; `top` goes before it (GLOBAL).
std::string script(const std::string& lines, const std::string& top = "") {
  return top + "sub main()\n  a[1] = 1\n  k = 1\n" + lines + "  printl(\"not reached\")\nend sub\n" + kSubroutines;
}

// Far deeper than any stack budget.
constexpr int kDeep = 100000;

// Each of `body(E)` with E an expression nested kDeep levels: one report of
// error 4 (on the line where the stack ran out: the statement's, or the line
// of a body that started there), and nothing else.
TEST(NestingDepth, NestingBeyondTheStackBudgetStopsTheScriptWithOneReport) {
  const std::string calls = nested("f(", "1", ")", kDeep), builtins = nested("len(", "1", ")", kDeep);
  const std::string parentheses = nested("(", "1", ")", kDeep), elements = nested("a[", "1", "]", kDeep);
  const std::vector<std::string> cases = {
      // arguments of script subroutines and of built-ins, and both mixed with
      // parentheses, indexes and a second argument
      script("  x = " + calls + "\n"),
      script("  x = " + builtins + "\n"),
      script("  x = " + nested("both(1, (", "1", "))", kDeep) + "\n"),
      script("  x = " + nested("a[len(", "1", ")]", kDeep) + "\n"),
      script("  x = " + nested("mid(\"abc\", f(", "1", "), 1)", kDeep) + "\n"),
      // parentheses and index expressions
      script("  x = " + parentheses + "\n"),
      script("  x = " + elements + "\n"),
      script("  " + elements + " = 1\n"),
      // every statement that evaluates
      script("  f(" + calls + ")\n"),
      script("  if " + builtins + " then\n  end if\n"),
      script("  while " + calls + " = 0\n  wend\n"),
      script("  for i = 1 to " + builtins + "\n  next\n"),
      script("  for i = " + parentheses + " to 0\n  next\n"),
      script("  x = g()\n") + "sub g()\n  return " + builtins + "\nend sub\n",
      // an initialiser, before main runs
      script("", "GLOBAL x = " + builtins + "\n"),
  };
  ScriptHarness h;
  for (const std::string& c : cases) {
    h.putFile("T.ZSC", c);
    const std::string out = h.run("T.ZSC");
    const std::string what = c.substr(0, 120);
    EXPECT_EQ(out.rfind("Error running script 'C:\\WORK\\T.ZSC' (line ", 0), 0u) << what << "\n" << out;
    const std::string end = ") : Out of stack space.\r\n";
    EXPECT_TRUE(out.size() > end.size() && out.compare(out.size() - end.size(), end.size(), end) == 0)
        << what << "\n" << out.substr(0, 300);
    EXPECT_EQ(out.find('\n'), out.size() - 1) << what << "\n" << out.substr(0, 300);
    EXPECT_FALSE(h.lastRunSucceeded()) << what;
  }
}

// Within the budget the same nestings give their values on every run (so
// also from the flat forms and notes of the first run): as a right side, a
// WHILE condition, a FOR limit and an argument.
TEST(NestingDepth, NestingWithinTheStackBudgetGivesItsValueOnEveryRun) {
  const int levels = 300;
  struct Case {
    std::string expression;
    int (*value)(int k);
  };
  const auto same = [](int k) { return k; };
  const auto one = [](int) { return 1; };
  const Case cases[] = {
      {nested("f(", "k", ")", levels), same},
      {nested("both(k, ", "k", ") - k", levels), same},
      {nested("len(", "k", ")", levels), one},
      {nested("(", "k", ")", levels), same},
      {nested("a[", "k", "]", levels), same},
      {nested("a[len(", "k", ")]", levels), one},
      // elements in the indexes of elements, less deep and deeper than a
      // flat form takes, in one expression
      {nested("a[", "k", "]", 3) + " * 2 - " + nested("a[", "k", " * 1]", 12), same},
  };
  ScriptHarness h;
  for (const Case& c : cases) {
    const std::string& e = c.expression;
    h.putFile("T.ZSC",
              "sub main()\n"
              "  a[1] = 1\n"
              "  a[2] = 2\n"
              "  a[3] = 3\n"
              "  for k = 1 to 3\n"
              "    x = " + e + "\n"
              "    n = 0\n"
              "    while n < " + e + "\n"
              "      n = n + 1\n"
              "    wend\n"
              "    s = 0\n"
              "    for j = 1 to " + e + "\n"
              "      s = s + j\n"
              "    next\n"
              "    printl(x, \" \", n, \" \", s, \" \", " + e + ")\n"
              "  next\n"
              "end sub\n" + kSubroutines);
    std::string expected;
    for (int k = 1; k <= 3; ++k) {
      const int v = c.value(k);
      expected += std::to_string(v) + " " + std::to_string(v) + " " + std::to_string(v * (v + 1) / 2) + " " +
                  std::to_string(v) + "\n";
    }
    EXPECT_EQ(h.run("T.ZSC"), expected) << e.substr(0, 80);
  }
}

// IF blocks nested 20,000 deep, entered and passed over, with a call in each
// condition: blocks keep their state off the machine stack.
TEST(NestingDepth, BlocksNestedFarDeeperThanTheStackGoesWork) {
  const int levels = 20000;
  ScriptHarness h;
  h.putFile("T.ZSC", "sub main()\n" + nested("if f(1) then\n", "  printl(\"innermost\")\n", "end if\n", levels) +
                         nested("if f(0) then\n", "  printl(\"not reached\")\n", "end if\n", levels) +
                         "  printl(\"done\")\nend sub\n" + kSubroutines);
  EXPECT_EQ(h.run("T.ZSC"), "innermost\ndone\n");
}

}  // namespace
}  // namespace zarn
