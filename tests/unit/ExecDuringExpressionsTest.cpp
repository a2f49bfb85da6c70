// A call inside an expression or a statement runs exec, which closes the
// script and opens it again: the token cache and the notes of the reading
// the statement began in are gone (or put aside while a flat form runs),
// and the statement must go on without them. exec("") does no more than
// that; REWRITE.ZSC also rewrites the running script (the same length, one
// word changed). Every route through which a statement reads its parts is
// driven, on the statement's first run and on a later one, with the exec
// directly in the expression and in a subroutine that then reads the same
// statement again in the new reading before it returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewrittenScript.h"
#include "ScriptHarness.h"

namespace zarn {
namespace {

// The statements, `E` standing for the expression that runs the exec; each
// leaves `x` to print.
const std::vector<std::string> kStatements = {
    // an element read, by the value and in an index expression, and an
    // element as the target
    "    x = a[E] + b + c",
    "    x = b + a[E + b] * c",
    "    a[E] = b + c + k\n    x = a[k]",
    // arguments: of a built-in, of a subroutine, an element as an argument,
    // a call statement
    "    x = mid(\"abcdef\", E, 2) # b # c",
    "    x = f(E) + b + c",
    "    x = len(a[E]) + b + c",
    "    show(E + b + c)\n    x = 0",
    // the conditions of IF, ELSEIF and WHILE
    "    if E = 2 then\n      x = \"two\"\n    elseif E = 3\n      x = \"three\"\n    else\n      x = b + c\n"
    "    end if",
    "    x = 0\n    while E > x\n      x = x + 1\n    wend",
    // the limit and the start of a FOR
    "    x = 0\n    for j = 1 to E\n      x = x + j\n    next",
    "    x = 0\n    for j = E to 3\n      x = x + j\n    next",
    // a right side, and a call of an element reference (no such subroutine)
    "    x = E + b + c",
    "    x = f[E](1)"};

// The script for `statement` with `E` replaced by `expression`: main runs
// `go` three times, each running the statement and printing "old", its
// depth and x (the word REWRITE.ZSC changes). `g(k, depth)` gives k; in the
// run `when`, at depth 0, it first takes the value of `command` (an exec, or
// a plain 0) and then runs the statement itself, at depth 1.
std::vector<std::string> scriptLines(std::string statement, const std::string& expression, int when,
                                     const std::string& command) {
  for (size_t at = statement.find('E'); at != std::string::npos; at = statement.find('E', at + expression.size()))
    statement.replace(at, 1, expression);
  std::string text =
      "GLOBAL fired = 0\n"
      "sub main()\n"
      "  for k = 1 to 3\n"
      "    go(k, 0)\n"
      "  next\n"
      "end sub\n"
      "sub go(k, depth)\n"
      "    a[1] = 10\n"
      "    a[2] = 20\n"
      "    a[3] = 30\n"
      "    b = 1\n"
      "    c = 2\n" +
      statement +
      "\n"
      "    printl(\"old \", depth, \" \", x)\n"
      "end sub\n"
      "sub g(k, depth)\n"
      "  if k = " +
      std::to_string(when) +
      " and depth = 0 and fired = 0\n"
      "    fired = 1\n"
      "    printl(\"exec\")\n"
      "    r = " +
      command +
      "\n"
      "    for i = 1 to 3\n"
      "      q = i\n"
      "    next\n"
      "    go(k, 1)\n"
      "  end if\n"
      "  return k\n"
      "end sub\n"
      "sub f(n)\n"
      "  return n + 100\n"
      "end sub\n"
      "sub show(n)\n"
      "  printl(\"show \", n)\n"
      "end sub\n";
  std::vector<std::string> lines;
  for (size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
    lines.push_back(text.substr(from, to - from));
  return lines;
}

// `lines` as REWRITE.ZSC writes them: the word printed is "new".
std::vector<std::string> rewritten(std::vector<std::string> lines) {
  for (std::string& line : lines)
    if (size_t at = line.find("\"old \""); at != std::string::npos) line.replace(at, 6, "\"new \"");
  return lines;
}

// T.ZSC's text of `lines`.
std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What a run without an exec printed, as a run whose exec rewrote the
// script prints it: "old" is "new" from the first line after `marker` on
// (everything when `marker` is empty).
std::string newFrom(std::string out, const std::string& marker) {
  size_t from = marker.empty() ? 0 : out.find(marker);
  if (from == std::string::npos) return out;
  for (size_t at = out.find("old ", from); at != std::string::npos; at = out.find("old ", at)) out.replace(at, 4, "new ");
  return out;
}

// Through a subroutine that runs the exec once, on the statement's first run
// (when = 1) or on a later one (when = 2), and then the statement again in
// the new reading: what the same script prints without the exec, and with
// the rewrite "new" from the exec on.
TEST(ExecDuringExpressions, ACallThatRunsExecLeavesTheStatementAsWithout) {
  ScriptHarness h;
  for (const std::string& statement : kStatements) {
    for (int when = 1; when <= 2; ++when) {
      const std::string what = statement + " (exec in run " + std::to_string(when) + ")";
      h.putFile("T.ZSC", join(scriptLines(statement, "g(k, depth)", when, "0")));
      const std::string plain = h.run("T.ZSC");
      // The exec runs, but where an error stops the script first.
      const bool stoppedFirst = plain.find("exec\n") == std::string::npos;
      ASSERT_TRUE(!stoppedFirst || plain.find("Error running script") == 0) << what << ": " << plain;

      h.putFile("T.ZSC", join(scriptLines(statement, "g(k, depth)", when, "exec(\"\")")));
      EXPECT_EQ(h.run("T.ZSC"), plain) << what;

      const std::vector<std::string> lines = scriptLines(statement, "g(k, depth)", when, "exec(\"REWRITE.ZSC\")");
      putRewrittenScript(h, lines, rewritten(lines));
      EXPECT_EQ(h.run("T.ZSC"), newFrom(plain, "exec\n")) << what << " with the rewrite";
    }
  }
}

// exec straight in the expression, on every run (each then the first of a
// new reading): as the value it gives (-1 for the empty command, 0 from
// REWRITE.ZSC's main) written there instead.
TEST(ExecDuringExpressions, ExecInTheExpressionLeavesTheStatementAsWithout) {
  ScriptHarness h;
  for (const std::string& statement : kStatements) {
    h.putFile("T.ZSC", join(scriptLines(statement, "(0 - 1 + k + 1)", 0, "0")));
    const std::string plain = h.run("T.ZSC");

    h.putFile("T.ZSC", join(scriptLines(statement, "(exec(\"\") + k + 1)", 0, "0")));
    EXPECT_EQ(h.run("T.ZSC"), plain) << statement;

    const std::vector<std::string> lines = scriptLines(statement, "(exec(\"REWRITE.ZSC\") + k)", 0, "0");
    putRewrittenScript(h, lines, rewritten(lines));
    EXPECT_EQ(h.run("T.ZSC"), newFrom(plain, "")) << statement << " with the rewrite";
  }
}

// A loop whose frame lies beyond the end of the script once a command has
// cut the script short: its WEND reads the condition at the end of the new
// text, which holds none (the loop's line is the old one).
TEST(ExecDuringExpressions, AWendWhoseWhileWasCutOffFindsTheEndOfTheScript) {
  ScriptHarness h;
  std::vector<std::string> before = {"sub main()", "  goto start", "again:", "  r = exec(\"REWRITE.ZSC\")"};
  for (int i = 0; i < 20; ++i) before.push_back("  ; a line of padding that the new text does not have");
  for (const char* line : {"start:", "  while 1", "    goto again", "  wend", "end sub"}) before.push_back(line);
  // Notes are made in the new reading (the loop) before WEND goes back.
  const std::vector<std::string> after = {"sub main()", "  goto start", "again:", "  r = exec(\"REWRITE.ZSC\")",
                                          "  for i = 1 to 3",  "    q = i",     "  next",  "  wend",
                                          "end sub"};
  putRewrittenScript(h, before, after);
  EXPECT_EQ(h.run("T.ZSC"), "Error running script 'C:\\WORK\\T.ZSC' (line 26) : Expected 'expression'.\r\n");
}

}  // namespace
}  // namespace zarn
