// Expressions that run again (in loops and calls) are read from the token
// cache, and those of integers, names and operators run from the flat form
// their first complete run left.
// Each case here is evaluated once on a line that runs once, and then on a
// line that runs several times: every run must print the same, values and
// error reports alike, and the statement after the expression must go on
// exactly as before.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "RewrittenScript.h"
#include "ScriptHarness.h"
#include "core/ProcessState.h"
#include "language/Vm.h"

namespace zarn {
namespace {

const char* const kSetup =
    "  a = 7\n"
    "  b = -3\n"
    "  z = 0\n"
    "  m1 = -1\n"
    "  big = 2147483647\n"
    "  small = 0 - 2147483647 - 1\n"
    "  s = \"12\"\n"
    "  f = 2.5\n"
    "  rec = 5\n"
    "  rec.x = 1\n"
    "  list[8] = 80\n";

// Subroutines the expressions call: one that prints its argument (the order
// of calls shows), a recursion, one that gives a text, one that gives
// nothing.
const char* const kSubroutines =
    "sub twice(n)\n"
    "  print(\"<\", n, \">\")\n"
    "  return n * 2\n"
    "end sub\n"
    "sub fact(n)\n"
    "  if n < 2\n"
    "    return 1\n"
    "  end if\n"
    "  return n * fact(n - 1)\n"
    "end sub\n"
    "sub txt(n)\n"
    "  return \"t\" # n\n"
    "end sub\n"
    "sub none()\n"
    "end sub\n";

// What the script prints for `statement` (lines, "E" standing for the
// expression) run once, or `times` times in a loop.
std::string run(ScriptHarness& h, std::string statement, const std::string& expression, int times) {
  for (size_t at = statement.find('E'); at != std::string::npos; at = statement.find('E', at + expression.size()))
    statement.replace(at, 1, expression);
  std::string body = kSetup;
  if (times == 1)
    body += statement;
  else
    body += "  for k = 1 to " + std::to_string(times) + "\n" + statement + "  next\n";
  h.putFile("T.ZSC", "sub main()\n" + body + "end sub\n" + kSubroutines);
  return h.run("T.ZSC");
}

// What the script prints for `expression` evaluated `times` times on one line.
std::string evaluate(ScriptHarness& h, const std::string& expression, int times) {
  return run(h, "    r = E\n    printl(r)\n", expression, times);
}

// What a statement run 4 times prints, from its first run: the same 4 times;
// an error report names the line one further down (the loop's line comes
// first) and ends the loop.
std::string repeatedOutput(const std::string& once, const std::string& what) {
  if (once.find("Error") == std::string::npos) return once + once + once + once;
  std::string repeated = once;
  size_t at = repeated.find("(line ");
  EXPECT_NE(at, std::string::npos) << what << ": " << once;
  if (at == std::string::npos) return repeated;
  at += 6;
  size_t digits = repeated.find(')', at);
  repeated.replace(at, digits - at, std::to_string(std::stoi(repeated.substr(at, digits - at)) + 1));
  return repeated;
}

const std::vector<std::string> kExpressions = {
    // integer arithmetic, wrapping and the signs of quotients and remainders
    "a + b * 2", "a - b - b", "a * b % 4", "a / b", "b / a", "a % b", "b % a", "big + 1",
    "big * big", "small / m1", "small % m1", "-small", "- a + 3", "+a", "-(a - 10)",
    "0x10 + 010 - 09",
    // comparisons (one per level) and the logical operators
    "a = 7", "a <> 7", "a < b", "a > b", "a <= 7", "b >= a", "a < b = 0", "a and b",
    "a or z", "z and a", "z or z", "a < 8 and b < 0", "a & 3", "a | 8", "a ^ 5",
    // parentheses, also deeper than the short path follows
    "(a + b) * (a - b)", "((((((((((((((((((((a + 1))))))))))))))))))))", "a * (b)",
    // what only the general evaluator does: texts, reals, members, empty
    // operands, elements, calls, unset names
    "a # b", "s + 1", "s * 2", "f * 2", "a / 2.0", "rec + 1", "rec", "a + ()", "(a) * ()",
    "s # \"x\" # a", "s = \"12\"", "s <> \"12\"", "\"11\" < s", "s >= s", "s > \"2\"",
    "s <= \"12\"", "\"\" = s", "rec = \"5\"", "s = a", "s = 12", "\"3\" * a",
    "mid(s # \"ab\", a - 5, 2)", "instr(s, \"2\")",
    "list[a + 1] + 1", "len(s) + a", "unset + 1", "unset",
    // elements: found, missing (made on the first run), longer references
    "list[8]", "-list[a + 1] * list[8]", "list[(a + 1)] % 7", "list[9]", "list[9] + 1",
    "list[8]x", "list[8][1]", "list[s]", "list[8](1)", "list[a + 1", "list[8 + ] + 1",
    // calls of subroutines and built-ins: both operands always run, left
    // first; recursion, texts, empty values, calls as arguments
    "twice(a) + twice(b) * 2", "a - twice(a) * twice(b) + a", "-twice(a) * (twice(b) + 1)",
    "twice(twice(a)) - twice(1)", "fact(5) + fact(a) % 1000", "twice(a) < twice(b) and twice(z)",
    "twice(a) # txt(b)", "txt(a) + 1", "none() + 1", "none()", "twice(a)", "len(s) + twice(len(s))",
    "twice(list[8]) + list[8]", "list[twice(1)] + twice(a)", "twice(s) * f + twice(f)",
    // errors in and after calls, on the caller's line
    "twice(a, b) + 1", "twice() * 2", "nosuch(a) + 1", "twice(a) / z", "1 + mid(s, twice(1), 1, 2)",
    // errors are reported by the general evaluator, on their line
    "a / z", "a % z", "a +", "a b", "(a", "a < b < 1"};

TEST(RepeatedEvaluation, GivesWhatTheFirstEvaluationGives) {
  ScriptHarness h;
  for (const std::string& e : kExpressions) {
    const std::string once = evaluate(h, e, 1);
    std::string repeated;
    if (once.find("Error") == std::string::npos) {
      repeated = once + once + once + once;
    } else {
      // The report names the loop's line instead, and ends the loop.
      repeated = once;
      const std::string from = "(line 13)", to = "(line 14)";
      size_t at = repeated.find(from);
      ASSERT_NE(at, std::string::npos) << e << ": " << once;
      repeated.replace(at, from.size(), to);
    }
    EXPECT_EQ(evaluate(h, e, 4), repeated) << e;
  }
}

// Statements that ran before run again from what their first run noted:
// each kind, with every expression of the table in it, gives on later runs
// what its first run gave.
TEST(RepeatedEvaluation, EachStatementGivesWhatItsFirstRunGives) {
  const std::vector<std::string> statements = {
      // an element as the target, by a flat index and by the expression
      "    cell[a - 6] = E\n    printl(cell[1])\n",
      "    cell[E] = 5\n    printl(cell[E], \" \", cell[1])\n",
      // the conditions of IF and ELSEIF, and of WHILE
      "    if E then\n      printl(1)\n    elseif (E) = 0\n      printl(2)\n    end if\n",
      "    while E\n      printl(1)\n      exitloop\n    wend\n    printl(0)\n",
      // WHILE's condition read again at WEND
      "    w = 0\n    while E\n      w = w + 1\n      if w > 2\n        exitloop\n      end if\n    wend\n"
      "    printl(w)\n",
      // FOR: to a limit, and from a start
      "    for j = 2 to E\n      printl(j)\n      exitloop\n    next\n    printl(j)\n",
      "    for j = E to 2\n      printl(j)\n      exitloop\n    next\n",
      // assignments on consecutive lines, the expression in the first and in
      // the second (each goes on to the next line from its note)
      "    x = E\n    y = x\n    printl(x, \" \", y)\n",
      "    x = 1\n    y = E\n    printl(x, \" \", y)\n"};
  ScriptHarness h;
  for (const std::string& statement : statements) {
    for (const std::string& e : kExpressions) {
      const std::string once = run(h, statement, e, 1);
      EXPECT_EQ(run(h, statement, e, 4), repeatedOutput(once, e)) << statement << e;
    }
  }
}

// The values of an expression change between runs: each run gives what the
// general evaluator gives for the values of that run.
TEST(RepeatedEvaluation, FollowsValuesThatChangeType) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  x = 1\n"
            "  for k = 1 to 40\n"
            "    r = x * 2 + k\n"
            "    if k % 10 = 0\n"
            "      printl(r)\n"
            "    end if\n"
            "    if k = 5\n"
            "      x = \"3.5\"\n"
            "    elseif k = 15\n"
            "      x = 4\n"
            "    elseif k = 25\n"
            "      x.y = 1\n"
            "    elseif k = 30\n"
            "      x = 0\n"
            "    end if\n"
            "  next\n"
            "  for k = 1 to 3\n"
            "    q = 10 / (3 - k)\n"
            "    printl(q)\n"
            "  next\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"),
            "17\n28\n38\n40\n5\n10\n"
            "Error running script 'C:\\WORK\\T.ZSC' (line 19) : Divide by zero.\r\n");
}

// Targets, counters and arrays that change between runs of the statements
// that use them: each run does what the general route does with that run's
// values (members dropped by an integer, a counter given a text or a member,
// an array given a named member and a text element, a condition whose value
// becomes a text).
TEST(RepeatedEvaluation, FollowsTargetsThatChange) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  for k = 1 to 6\n"
            "    t = k * 2\n"
            "    printl(t, \" \", t.y)\n"
            "    if k = 2\n"
            "      t.y = 5\n"
            "    elseif k = 4\n"
            "      t = \"text\"\n"
            "    end if\n"
            "  next\n"
            "  for i = 1 to 6\n"
            "    printl(i, \" \", i.x)\n"
            "    if i = 2\n"
            "      i = \"3\"\n"
            "    elseif i = 4\n"
            "      i.x = 1\n"
            "    end if\n"
            "  next\n"
            "  for k = 1 to 6\n"
            "    a[k] = k * k\n"
            "    if k = 2\n"
            "      a.name = \"n\"\n"
            "    elseif k = 4\n"
            "      a[2] = \"two\"\n"
            "    end if\n"
            "  next\n"
            "  for k = 1 to 6\n"
            "    printl(k, \" \", a[k])\n"
            "  next\n"
            "  printl(a.name)\n"
            "  for k = 1 to 4\n"
            "    w = k - 1\n"
            "    while w < 3\n"
            "      w = w + 1\n"
            "      if k = 2 and w = 2\n"
            "        w = \"2.5\"\n"
            "      end if\n"
            "    wend\n"
            "    printl(k, \" \", w)\n"
            "  next\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"),
            "2 \n4 \n6 \n8 \n10 \n12 \n"
            "1 \n2 \n4 \n5 \n6 \n"
            "1 1\n2 two\n3 9\n4 16\n5 25\n6 36\nn\n"
            "1 3\n2 3.5\n3 3\n4 3\n");
}

// A FOR that ran before starts from its note only with a counter that takes
// an integer as it is and an integer limit: a counter given a member or a
// text, and a limit that becomes a text, take the general route.
TEST(RepeatedEvaluation, FollowsCountersThatChange) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  for k = 1 to 4\n"
            "    for j = 1 to k + 1\n"
            "    next\n"
            "    printl(k, \" \", j, \" \", j.m)\n"
            "    if k = 2\n"
            "      j.m = 5\n"
            "    elseif k = 3\n"
            "      j = \"x\"\n"
            "    end if\n"
            "  next\n"
            "  n = 2\n"
            "  for k = 1 to 3\n"
            "    for j = 1 to n\n"
            "      printl(k, \" \", j)\n"
            "      if k = 2\n"
            "        n = \"1.5\"\n"
            "      end if\n"
            "    next\n"
            "  next\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "1 3 \n2 4 \n3 5 \n4 6 \n1 1\n1 2\n2 1\n2 2\n3 1\n");
}

// An error in a statement that ran before is reported on the statement's
// line, the condition of a WHILE read again at WEND on the WHILE's.
TEST(RepeatedEvaluation, ReportsErrorsOnTheLineOfAStatementThatRanBefore) {
  ScriptHarness h;
  const char* const cases[][2] = {
      {"  for k = 1 to 4\n    q[k] = 12 / (3 - k)\n    printl(q[k])\n  next\n", "6\n12\n"},
      {"  for k = 1 to 4\n    q[12 / (3 - k)] = k\n    printl(k)\n  next\n", "1\n2\n"},
      {"  for k = 1 to 4\n    if 12 / (3 - k) > 0\n      printl(k)\n    end if\n  next\n", "1\n2\n"},
      {"  k = 0\n  while 12 / (3 - k) > 0\n    k = k + 1\n  wend\n", ""}};
  for (const auto& c : cases) {
    h.putFile("T.ZSC", std::string("sub main()\n") + c[0] + "end sub\n");
    EXPECT_EQ(h.run("T.ZSC"),
              std::string(c[1]) + "Error running script 'C:\\WORK\\T.ZSC' (line 3) : Divide by zero.\r\n")
        << c[0];
  }
  // The second and third of assignments that each go on to the next line
  // from their notes, and after a label.
  const char* const later[][3] = {
      {"  for k = 1 to 4\n    a = k\n    b = 12 / (3 - a)\n    printl(b)\n  next\n", "6\n12\n", "4"},
      {"  for k = 1 to 4\n    a = k\n    b = a + 1\n    c = 12 / (3 - a)\n    printl(c)\n  next\n",
       "6\n12\n", "5"},
      {"  k = 0\nagain:\n  k = k + 1\n  b = 12 / (3 - k)\n  printl(b)\n  goto again\n", "6\n12\n", "5"}};
  for (const auto& c : later) {
    h.putFile("T.ZSC", std::string("sub main()\n") + c[0] + "end sub\n");
    EXPECT_EQ(h.run("T.ZSC"), std::string(c[1]) + "Error running script 'C:\\WORK\\T.ZSC' (line " + c[2] +
                                  ") : Divide by zero.\r\n")
        << c[0];
  }
}

// GOTO out of and into a run of assignments that go on from their notes,
// and a loop whose body is such a run: each statement runs as written.
TEST(RepeatedEvaluation, JumpsIntoAndOutOfAssignmentsThatRanBefore) {
  ScriptHarness h;
  const char* const cases[][2] = {
      {"  for k = 1 to 3\n    a = k\n    goto skip\n    a = 99\nskip:\n    b = a * 2\n    printl(a, \" \", b)\n"
       "  next\n",
       "1 2\n2 4\n3 6\n"},
      {"  k = 0\n  goto inside\nagain:\n  k = k + 10\ninside:\n  k = k + 1\n  m = k * 3\n  printl(m)\n"
       "  if k < 20\n    goto again\n  end if\n",
       "3\n36\n69\n"},
      {"  s = 0\n  for k = 1 to 5\n    s = s + k\n    t = s * 2\n  next\n  printl(s, \" \", t, \" \", k)\n",
       "15 30 6\n"}};
  for (const auto& c : cases) {
    h.putFile("T.ZSC", std::string("sub main()\n") + c[0] + "end sub\n");
    EXPECT_EQ(h.run("T.ZSC"), c[1]) << c[0];
  }
}

// The statement count that stops a script (as a break does, polled before
// every statement) counts every statement of a loop whose body runs from its
// notes: a budget of 1 + 4n statements (FOR, then three and NEXT a turn)
// prints n lines.
TEST(RepeatedEvaluation, CountsEveryStatementOfABodyThatRunsFromItsNotes) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  for k = 1 to 100\n"
            "    a = k * 2\n"
            "    b = a + 1\n"
            "    printl(b)\n"
            "  next\n"
            "end sub\n");
  for (u32 turns : {1u, 2u, 7u}) {
    statementBudget = 1 + 4 * turns;
    const std::string out = h.run("T.ZSC");
    statementBudget = 0;
    exitRequested = 0;
    std::string expected;
    for (u32 k = 1; k <= turns; ++k) expected += std::to_string(k * 2 + 1) + "\n";
    EXPECT_EQ(out, expected) << turns;
  }
}

// A break that arrives in the third turn of such a body (during a wait) is
// seen before the assignment after it, which runs from its note.
TEST(RepeatedEvaluation, SeesABreakBeforeAStatementThatRunsFromItsNote) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  for k = 1 to 5\n"
            "    a = k * 2\n"
            "    if k = 3\n"
            "      sleep(1)\n"
            "    end if\n"
            "    b = a + 1\n"
            "    printl(b)\n"
            "  next\n"
            "end sub\n");
  h.setBreakDuringWaits(true);
  EXPECT_EQ(h.run("T.ZSC"), "3\n5\nError running script 'C:\\WORK\\T.ZSC' : User break.\r\n");
}

// An empty operand as a whole right side gives the value of the body's
// previous right side, also after one that ran from its note.
TEST(RepeatedEvaluation, EmptyRightSideGivesThePreviousRightSide) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  for k = 1 to 3\n"
            "    a = k * 5\n"
            "    b = ()\n"
            "    c[k] = k + 1\n"
            "    d = ()\n"
            "    printl(a, \" \", b, \" \", d)\n"
            "  next\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "5 5 2\n10 10 3\n15 15 4\n");
}

// An element read in a flat form whose index stops being an integer: the
// element is the one the text names, and the reference goes on as written.
TEST(RepeatedEvaluation, FollowsElementIndexesThatChangeType) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  list[1] = 10\n"
            "  list[2] = 20\n"
            "  list[\"x\"] = 30\n"
            "  list[\"2.5\"] = 7\n"
            "  k = 1\n"
            "  for i = 1 to 7\n"
            "    r = 1 + list[k] * 2 - -list[i % 2 + 1]\n"
            "    printl(k, \" \", r)\n"
            "    if i = 3\n"
            "      k = \"x\"\n"
            "    elseif i = 5\n"
            "      k = 2.5\n"
            "    else\n"
            "      k = 2\n"
            "    end if\n"
            "  next\n"
            "  printl(unset[3] + 1, \" \", len(list[\"x\"]))\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "1 41\n2 51\n2 61\nx 71\n2 61\n2.5 25\n2 61\n1 2\n");
}

// A call's names are found through their notes from the second call on
// (the same call or another frame of the pool, by slot): every call of the
// body prints what its first, uncached, call printed, for every kind of
// name: parameters (one named like a global), locals made before and after
// they are read, members, elements, a name made through a member or an
// element reference, a FOR counter, a global and a constant.
// A name that ends in a dot, followed by an index, names the element of the
// name before the dot: list.[8] is list[8]. Read in expressions and written
// by assignments, once and on the later runs of a loop, each gives what the
// same text without the dot gives (an element of list, or of rec, holds no
// member "" to be mistaken for it).
TEST(RepeatedEvaluation, AnElementAfterADotIsTheElementOfTheNameBeforeIt) {
  const auto dotted = [](std::string text) {
    for (const char* name : {"list[", "cell[", "rec["}) {
      const std::string plain = name, withDot = plain.substr(0, plain.size() - 1) + ".[";
      for (size_t at = text.find(plain); at != std::string::npos; at = text.find(plain, at + withDot.size()))
        if (at == 0 || !std::isalnum((unsigned char)text[at - 1])) text.replace(at, plain.size(), withDot);
    }
    return text;
  };
  const std::vector<std::string> expressions = {
      "list[8]", "list[a + 1] + 1", "-list[a + 1] * list[8]", "list[(a + 1)] % 7", "list[s] # \"|\"",
      "list[9] + 1", "list[8][1]", "list[8]x", "twice(list[8]) + list[8]", "rec[1] + rec.x"};
  const std::vector<std::string> statements = {
      "    r = E\n    printl(r)\n",
      "    cell[a - 6] = E\n    printl(cell[1], \" \", cell[a - 6])\n",
      "    cell[k] = E\n    cell[k].m = k\n    printl(cell[k], \" \", cell[k].m, \" \", cell[1].m)\n",
      "    rec[2] = E\n    printl(rec[2], \" \", rec, \" \", rec.x)\n"};
  ScriptHarness h;
  for (const std::string& statement : statements) {
    for (const std::string& e : expressions) {
      for (int times : {1, 4}) {
        const std::string expected = run(h, statement, e, times);
        EXPECT_EQ(expected.find("Error"), std::string::npos) << statement << e;
        EXPECT_EQ(run(h, dotted(statement), dotted(e), times), expected) << dotted(statement) << dotted(e) << times;
      }
    }
  }
}

TEST(RepeatedEvaluation, CallsGiveWhatTheirFirstCallGives) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "const LIMIT = 3\n"
            "global g = 5\n"
            "sub main()\n"
            "  for k = 1 to 4\n"
            "    printl(body(k, \"t\", 0) # \"|\" # nest(2))\n"
            "  next\n"
            "  printl(g)\n"
            "end sub\n"
            "sub body(p, g, unused)\n"
            "  out = p # g # unused # before\n"
            "  before = p * 2\n"
            "  rec.x = before + LIMIT\n"
            "  list[p] = rec.x\n"
            "  made.by.path = list[p] + 1\n"
            "  cells[1].v = made.by.path\n"
            "  for i = 1 to p\n"
            "    sum = sum + i\n"
            "  next\n"
            "  return out # \" \" # before # \" \" # rec.x # \" \" # list[p] # \" \" # cells[1].v # \" \" # sum # \" \" # i\n"
            "end sub\n"
            "sub nest(n)\n"
            "  if n > 0\n"
            "    inner = nest(n - 1)\n"
            "  end if\n"
            "  g = g + 1\n"
            "  return inner # n # g\n"
            "end sub\n");
  std::string expected;
  int g = 5;
  for (int k = 1; k <= 4; ++k) {
    const int before = k * 2, x = before + 3, sum = k * (k + 1) / 2;
    expected += std::to_string(k) + "t0 " + std::to_string(before) + " " + std::to_string(x) + " " +
                std::to_string(x) + " " + std::to_string(x + 1) + " " + std::to_string(sum) + " " +
                std::to_string(k + 1) + "|";
    for (int n = 0; n <= 2; ++n) expected += std::to_string(n) + std::to_string(++g);
    expected += "\n";
  }
  expected += std::to_string(g) + "\n";
  EXPECT_EQ(h.run("T.ZSC"), expected);
}

// Arguments of a subroutine call run from their flat forms after the first
// call: values that change type between calls (members included) reach the
// parameters as written; then a call of the same subroutine with a wrong
// number of them is reported.
TEST(RepeatedEvaluation, ArgumentsOfCallsFollowTheirValues) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  x = 1\n"
            "  for k = 1 to 5\n"
            "    printl(show(x, k * 2, x + k))\n"
            "    if k = 1\n"
            "      x = \"ab\"\n"
            "    elseif k = 2\n"
            "      x = 2.5\n"
            "    elseif k = 3\n"
            "      x.m = 7\n"
            "    end if\n"
            "  next\n"
            "  for k = 1 to 3\n"
            "    if k < 3\n"
            "      printl(show(k, k, k))\n"
            "    else\n"
            "      printl(show(k, k))\n"
            "    end if\n"
            "  next\n"
            "end sub\n"
            "sub show(a, b, c)\n"
            "  return a # \"/\" # a.m # \"/\" # b # \"/\" # c\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"),
            "1//2/2\nab//4/2\n2.5//6/5.5\n2.5/7/8/6.5\n2.5/7/10/7.5\n"
            "1//1/1\n2//2/2\n"
            "Error running script 'C:\\WORK\\T.ZSC' (line 17) : Wrong number of arguments to subroutine 'show'.\r\n");
}

// Calls inside expressions that run from their flat forms, whose callees
// change what the caller's expression reads next (a global given a text, a
// member, a real, an integer again) and print as they go: a loop of the
// statements prints what the same statements written out once per turn
// print, where every run is a first one.
TEST(RepeatedEvaluation, CallsInExpressionsFollowWhatTheCalleesChange) {
  const std::string statements =
      "    r = g + bump(k) * g + g\n"
      "    q = len(g) + bump(k + 4) - g\n"
      "    printl(r, \" \", q, \" \", g, \" \", g.m, \" \", bump(0) + depth(k))\n";
  const std::string subs =
      "sub bump(k)\n"
      "  print(k, \":\")\n"
      "  if k = 2 or k = 6\n"
      "    g = \"2.5\"\n"
      "  elseif k = 3 or k = 7\n"
      "    g.m = k\n"
      "  elseif k = 4\n"
      "    g = 0.5\n"
      "  else\n"
      "    g = 3\n"
      "  end if\n"
      "  return k\n"
      "end sub\n"
      "sub depth(n)\n"
      "  if n = 0\n"
      "    return g\n"
      "  end if\n"
      "  return depth(n - 1) + n\n"
      "end sub\n";
  std::string unrolled;
  for (int k = 1; k <= 5; ++k) unrolled += "  k = " + std::to_string(k) + "\n" + statements;
  ScriptHarness h;
  h.putFile("T.ZSC", "global g = 1\nsub main()\n" + unrolled + "end sub\n" + subs);
  const std::string once = h.run("T.ZSC");
  h.putFile("T.ZSC", "global g = 1\nsub main()\n  for k = 1 to 5\n" + statements + "  next\nend sub\n" + subs);
  EXPECT_EQ(h.run("T.ZSC"), once);
  EXPECT_NE(once.find("2.5"), std::string::npos) << once;
}

// IF blocks whose conditions change from turn to turn go on where their
// branches and END IFs are, after blocks they passed over before: nested
// blocks, ELSEIF and ELSE, END IF before a comment, a blank line, THEN;
// and subroutines shaped so (a block passed over, then RETURN) give values of
// every kind. The loop prints what the same statements written out once per
// turn print (every run a first one).
TEST(RepeatedEvaluation, IfBlocksGoOnWhereTheirFirstRunWent) {
  const std::string statements =
      "    if k < 3\n"
      "      print(\"a\")\n"
      "      if k = 1\n"
      "        print(\"b\")\n"
      "      end if\n"
      "    elseif k = 3\n"
      "      if k\n"
      "        print(\"c\")\n"
      "      else\n"
      "        print(\"x\")\n"
      "      end if\n"
      "    elseif k = 4\n"
      "      print(\"d\")\n"
      "    else\n"
      "      print(\"e\")\n"
      "    end if ; done\n"
      "    if k > 2\n"
      "\n"
      "      print(\"f\")\n"
      "    end if\n"
      "    if k = 5 then\n"
      "      print(\"g\")\n"
      "    end if\n"
      "    m = pick(k)\n"
      "    printl(\"|\", m, \"|\", m.m, \"|\", fib(k))\n";
  const std::string subs =
      "sub pick(k)\n"
      "  if k = 1\n"
      "    return 1 + 1\n"
      "  end if\n"
      "  if k = 2\n"
      "    return \"t\" # k\n"
      "  elseif k = 3\n"
      "    return k / 2.0\n"
      "  end if\n"
      "  if k = 4\n"
      "    v = k\n"
      "    v.m = \"member\"\n"
      "    return v\n"
      "  end if\n"
      "end sub\n"
      "sub fib(n)\n"
      "  if n < 2\n"
      "    return n\n"
      "  end if\n"
      "  return fib(n - 1) + fib(n - 2)\n"
      "end sub\n";
  std::string unrolled;
  for (int k = 1; k <= 5; ++k) unrolled += "  k = " + std::to_string(k) + "\n" + statements;
  ScriptHarness h;
  h.putFile("T.ZSC", "sub main()\n" + unrolled + "end sub\n" + subs);
  const std::string once = h.run("T.ZSC");
  EXPECT_EQ(once, "ab|2||1\na|t2||1\ncf|1.5||2\ndf|4|member|3\nefg|||5\n");
  h.putFile("T.ZSC", "sub main()\n  for k = 1 to 5\n" + statements + "  next\nend sub\n" + subs);
  EXPECT_EQ(h.run("T.ZSC"), once);
}

// Text after the END IF of a block passed over is an error on its line, in
// a loop and in a subroutine called again.
TEST(RepeatedEvaluation, ReportsTextAfterTheEndIfOfABlockPassedOver) {
  ScriptHarness h;
  const char* const cases[][3] = {
      {"sub main()\n  for k = 1 to 3\n    if k > 1\n      printl(k)\n    end if x\n  next\nend sub\n", "", "5"},
      {"sub main()\n  for k = 1 to 5\n    printl(f(k))\n  next\nend sub\n"
       "sub f(n)\n  if n < 3\n    return n\n  end if x\n  return n * 2\nend sub\n",
       "1\n2\n", "9"}};
  for (const auto& c : cases) {
    h.putFile("T.ZSC", c[0]);
    EXPECT_EQ(h.run("T.ZSC"),
              std::string(c[1]) + "Error running script 'C:\\WORK\\T.ZSC' (line " + c[2] + ") : Unexpected 'x'.\r\n")
        << c[0];
  }
}

// A call inside an expression running from its flat form runs exec, and
// the command rewrites the script (same length): the call goes on in the
// new body, the expression's second call is read from the new text, and so
// is everything after it.
TEST(RepeatedEvaluation, CallsInFlatFormsGoOnInTheNewTextAfterExecRewritesTheScript) {
  ScriptHarness h;
  const char* const lines[][2] = {{"sub main()", "sub main()"},
                                  {"  for k = 1 to 4", "  for k = 1 to 4"},
                                  {"    r = f(k) + f(k * 10) * 1", "    r = f(k) + f(k * 10) * 1"},
                                  {"    s = f(k)", "    s = f(k)"},
                                  {"    printl(\"old \", r, \" \", s)", "    printl(\"new \", r, \" \", s)"},
                                  {"  next", "  next"},
                                  {"end sub", "end sub"},
                                  {"sub f(n)", "sub f(n)"},
                                  {"  if n = 2", "  if n = 2"},
                                  {"    x = exec(\"REWRITE.ZSC\")", "    x = exec(\"REWRITE.ZSC\")"},
                                  {"  end if", "  end if"},
                                  {"  return n * 1", "  return n * 3"},
                                  {"end sub", "end sub"}};
  putRewrittenScript(h, lines);
  EXPECT_EQ(h.run("T.ZSC"), "old 11 1\nnew 66 6\nnew 99 9\nnew 132 12\n");
}

// An argument that begins with an empty operand "()" gives the argument
// before it again, in calls of built-ins and of subroutines alike; the
// first argument has none before it.
TEST(RepeatedEvaluation, EmptyOperandsInArgumentsGiveThePreviousArgument) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  for k = 1 to 2\n"
            "    printl(both(3, ()), \" \", both(4, -()), \" \", both(5, (())), \" \", mid(\"abcdef\", 2, ()),"
            " \" \", mid(\"abcdef\", 3, -() + 5), \" \", len(()), \" \", mid(\"xyz\", (), 1), \"|\")\n"
            "  next\n"
            "end sub\n"
            "sub both(a, b)\n"
            "  return a # \"/\" # b\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "3/3 4/-4 5/5 bc cd 0 |\n3/3 4/-4 5/5 bc cd 0 |\n");
}

// A built-in sees each argument's value as it was when the argument ran,
// also when a later argument runs a call that changes or drops that
// variable, and when the call's value goes to the same variable (texts that
// are bare names are read in place where nothing can change them).
// Arguments past the fourth, and counts checked after every argument ran.
TEST(RepeatedEvaluation, BuiltinArgumentsKeepTheValuesTheyHad) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "GLOBAL G = \"global\"\n"
            "GLOBAL P.s = \"member\"\n"
            "sub main()\n"
            "  for k = 1 to 3\n"
            "    t = \"abcdef\"\n"
            "    t = mid(t, k + 1)\n"
            "    G = \"global\"\n"
            "    P.s = \"member\"\n"
            "    r = mid(G, change(k), 3) # \"/\" # mid(P.s, drop(), 3) # \"/\" # G # \"/\" # P\n"
            "    printl(t, \" \", r, \" \", instr(t, t), left(t, len(t) - 1), \" \", pad(t, 5 + k, 2))\n"
            "    printl(print(k, \"-\", 3, \"-\", 5, (), -(), \"-\", t))\n"
            "  next\n"
            "  printl(print(\"x\"), mid(t, 1, 1, (), -()))\n"
            "end sub\n"
            "sub change(k)\n"
            "  G = k\n"
            "  return 2\n"
            "end sub\n"
            "sub drop()\n"
            "  P = 7\n"
            "  return 1\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"),
            "bcdef lob/mem/1/7 1bcde  bcdef\n1-3-55-5-bcdef\n"
            "cdef lob/mem/2/7 1cde    cdef\n2-3-55-5-cdef\n"
            "def lob/mem/3/7 1de      def\n3-3-55-5-def\n"
            "xError running script 'C:\\WORK\\T.ZSC' (line 13) : Wrong number of arguments to subroutine 'mid'.\r\n");
}

// Texts of the script as arguments of a built-in, with a later argument
// whose call runs exec, which drops the token cache they are read from.
TEST(RepeatedEvaluation, BuiltinArgumentsReadInPlaceOutliveADroppedTokenCache) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  for k = 1 to 3\n"
            "    printl(mid(\"abcdef\", again(k), 3), \" \", mid(k # \"xyz\", again(k), 2))\n"
            "  next\n"
            "end sub\n"
            "sub again(k)\n"
            "  if k > 1\n"
            "    r = exec(\"\")\n"
            "  end if\n"
            "  return k\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "abc 1x\nbcd xy\ncde yz\n");
}

// A call whose arguments all have flat forms runs them from there on later
// runs: values that change type, an argument count checked on every run,
// and an error in an argument reported on its line.
TEST(RepeatedEvaluation, BuiltinArgumentsFromFlatFormsFollowTheirValues) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  x = 2\n"
            "  for k = 1 to 4\n"
            "    printl(mid(\"abcdef\", x, 6 / (3 - k)), \" \", len(x), \" \", instr(\"a2.5b\", x), \"|\", argc(), \" \", x = \"2.50\")\n"
            "    if k = 1\n"
            "      x = \"2.5\"\n"
            "    else\n"
            "      x.y = 1\n"
            "    end if\n"
            "  next\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"),
            "bcd 1 2|0 1\nbcdef 3 2|0 0\n"
            "Error running script 'C:\\WORK\\T.ZSC' (line 4) : Divide by zero.\r\n");
}

// What is kept about a script belongs to one reading of its file: after a
// command run by exec rewrites it (same length, CR LF line ends as writel
// writes them), the loop goes on in the new text, its expression too.
TEST(RepeatedEvaluation, ReadsTheNewTextAfterExecRewritesTheScript) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\r\n"
            "  for k = 1 to 6\r\n"
            "    printl(\"old \", k * 1)\r\n"
            "    if k = 3\r\n"
            "      r = exec(\"REWRITE.ZSC\")\r\n"
            "    end if\r\n"
            "  next\r\n"
            "end sub\r\n");
  h.putFile("REWRITE.ZSC",
            "sub main()\n"
            "  h = open(\"T.ZSC\", \"in-out-trunc\")\n"
            "  writel(h, \"sub main()\")\n"
            "  writel(h, \"  for k = 1 to 6\")\n"
            "  writel(h, \"    printl(^\"new ^\", k * 2)\")\n"
            "  writel(h, \"    if k = 3\")\n"
            "  writel(h, \"      r = exec(^\"REWRITE.ZSC^\")\")\n"
            "  writel(h, \"    end if\")\n"
            "  writel(h, \"  next\")\n"
            "  writel(h, \"end sub\")\n"
            "  close(h)\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "old 1\nold 2\nold 3\nnew 8\nnew 10\nnew 12\n");
}

// A subroutine's locals are numbered by name, its names' notes by the text:
// after exec rewrites the script between two calls, the next calls run the
// new body, whose names are made in another order (and one not at all),
// each with its own variable.
TEST(RepeatedEvaluation, CallsRunTheNewBodyAfterExecRewritesTheScript) {
  ScriptHarness h;
  const char* const head =
      "sub main()\r\n"
      "  for k = 1 to 4\r\n"
      "    printl(f(k))\r\n"
      "    if k = 2\r\n"
      "      r = exec(\"REWRITE.ZSC\")\r\n"
      "    end if\r\n"
      "  next\r\n"
      "end sub\r\n"
      "sub f(n)\r\n";
  h.putFile("T.ZSC", std::string(head) +
                         "  a = n * 10\r\n"
                         "  b = a + 1\r\n"
                         "  return a # \",\" # b # \",\" # c\r\n"
                         "end sub\r\n");
  h.putFile("REWRITE.ZSC",
            "sub main()\n"
            "  h = open(\"T.ZSC\", \"in-out-trunc\")\n"
            "  writel(h, \"sub main()\")\n"
            "  writel(h, \"  for k = 1 to 4\")\n"
            "  writel(h, \"    printl(f(k))\")\n"
            "  writel(h, \"    if k = 2\")\n"
            "  writel(h, \"      r = exec(^\"REWRITE.ZSC^\")\")\n"
            "  writel(h, \"    end if\")\n"
            "  writel(h, \"  next\")\n"
            "  writel(h, \"end sub\")\n"
            "  writel(h, \"sub f(n)\")\n"
            "  writel(h, \"  c = n * 20\")\n"
            "  writel(h, \"  a = c + 2\")\n"
            "  writel(h, \"  return a # ^\",^\" # b # ^\",^\" # c\")\n"
            "  writel(h, \"end sub\")\n"
            "  close(h)\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "10,11,\n20,21,\n62,,60\n82,,80\n");
}

// The same for the statements that run from their notes: an assignment to a
// name and to an element, a WHILE condition read again at WEND and an IF
// condition, all of the old text, have new ones after the rewrite.
TEST(RepeatedEvaluation, StatementsReadTheNewTextAfterExecRewritesTheScript) {
  ScriptHarness h;
  const char* const lines[][2] = {{"sub main()", "sub main()"},
                                  {"  for k = 1 to 6", "  for k = 1 to 6"},
                                  {"    r = k * 1", "    r = k * 2"},
                                  {"    c[1] = k + 0", "    c[1] = k + 5"},
                                  {"    while r < 0", "    while r < 9"},
                                  {"      r = r + 1", "      r = r + 1"},
                                  {"    wend", "    wend"},
                                  {"    if r > 0", "    if r > 8"},
                                  {"      printl(\"old \", r, \" \", c[1])", "      printl(\"new \", r, \" \", c[1])"},
                                  {"    end if", "    end if"},
                                  {"    if k = 3", "    if k = 3"},
                                  {"      r = exec(\"REWRITE.ZSC\")", "      r = exec(\"REWRITE.ZSC\")"},
                                  {"    end if", "    end if"},
                                  {"  next", "  next"},
                                  {"end sub", "end sub"}};
  putRewrittenScript(h, lines);
  EXPECT_EQ(h.run("T.ZSC"), "old 1 1\nold 2 2\nold 3 3\nnew 9 9\nnew 10 10\nnew 12 11\n");
}

// After a short-path expression the reader stands where the general path
// leaves it: THEN, TO, commas, brackets and closing parentheses follow.
TEST(RepeatedEvaluation, LeavesTheRestOfTheStatementToRead) {
  ScriptHarness h;
  h.putFile("T.ZSC",
            "sub main()\n"
            "  total = 0\n"
            "  for k = 1 to 3\n"
            "    if k * 2 > 3 then\n"
            "      total = total + add(k + 1, k * 10) + 0\n"
            "    end if\n"
            "    for j = k - 1 to k + 1\n"
            "      cell[j * 2] = j\n"
            "    next\n"
            "    while total < k * 1000\n"
            "      if total < 0 then\n"
            "      elseif () then\n"
            "        total = total - 1\n"
            "      end if\n"
            "      total = total + 500\n"
            "    wend\n"
            "    printl(total, \" \", cell[k * 2], \" \", twice(k))\n"
            "  next\n"
            "end sub\n"
            "sub add(p, q)\n"
            "  return p + q\n"
            "end sub\n"
            "sub twice(n)\n"
            "  return (n + n)\n"
            "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), "1000 1 2\n2023 2 4\n3057 3 6\n");
}

// Text after a condition is an error, after the quick path too. The lines
// are passed over once (which reads their tokens into the cache) before they
// run, and their conditions hold no names, so the quick path takes them.
TEST(RepeatedEvaluation, ReportsWhatFollowsACondition) {
  ScriptHarness h;
  const char* const cases[][2] = {
      {"while 1 < 2 x\n        exitloop\n      wend\n", "(line 5) : Unexpected 'x'."},
      {"if 1 < 2 x\n      end if\n", "(line 5) : Expected 'THEN'."},
      {"if 1 > 2\n      elseif 1 < 2 x\n      end if\n", "(line 6) : Expected 'THEN'."},
      {"if 1 < 2 then x\n      end if\n", "(line 5) : Unexpected 'x'."},
      {"while 0 x\n      wend\n", "(line 5) : Unexpected 'x'."}};
  for (const auto& c : cases) {
    h.putFile("T.ZSC", std::string("sub main()\n  for k = 1 to 2\n    printl(k)\n    if k = 2\n      ") + c[0] +
                           "    end if\n  next\nend sub\n");
    const std::string out = h.run("T.ZSC");
    EXPECT_EQ(out, "1\n2\nError running script 'C:\\WORK\\T.ZSC' " + std::string(c[1]) + "\r\n") << c[0];
  }
}

}  // namespace
}  // namespace zarn
