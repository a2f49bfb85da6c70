// Statements about data: an array of values of mixed types, arrays filled in
// loops, elements with members, grids, text keys in another case, copies,
// records returned by subroutines, values losing their members, glued
// member names, statements whose operands change type from one turn to the
// next, and work on the program's own data file.
#include "ScriptGenerator.h"

namespace zarn::corpus {

// Each method here hands script lines to line() and charges their cost to body_, the state that
// the generators of one subroutine share. makePool() fills one array with values of different
// types, which typeSwitch() and reference() later read by index. structures() writes one of nine
// forms and adds new copies and records to body_, so that later expressions can pick them.
// typeSwitch() must be called with a loop open, because it takes a loop counter to vary its
// operand. fileWork() opens, fills, reads back and closes one file.
void ScriptGenerator::makePool() {
  body_.pool = newName("m");
  const std::string& m = body_.pool;
  line(m + "[1] = " + intLiteral());
  line(m + "[2] = " + realLiteral());
  line(m + "[3] = " + textLiteral());
  // The fourth element is a text, an element with only a member, or (), so a read of [4] may meet
  // no plain value.
  switch (c_.below(3)) {
    case 0: line(m + "[4] = " + textLiteral()); break;
    case 1: line(m + "[4].x = " + intLiteral()); break;  // no value of its own, a member
    default: line(m + "[4] = ()"); break;
  }
  charge(4);
}

void ScriptGenerator::structures() {
  charge(3);
  switch (c_.below(9)) {
    case 0: {
      int n = c_.range(2, 5);
      // Asked before a line is written, so the fallback leaves no half-built loop behind.
      if (!affordable(n + 2)) return assignment();
      std::string a = anyArray(), i = newName("i");
      line("for " + i + " = 1 to " + std::to_string(n));
      body_.loops.push_back({true, i, ++loopIds_});
      // Whatever expr() charges inside the loop counts once per turn: with n = 4 and mult 1, a
      // call costing 5 adds 20. Dividing by n afterwards restores mult exactly.
      body_.mult *= n;
      line("  " + a + "[" + i + "] = " + expr(1));
      body_.mult /= n;
      body_.loops.pop_back();
      line("next");
      counted(i);
      break;
    }
    case 1: line(join({anyArray(), "[", index(1), "].", member(), " = ", expr(1)})); break;
    case 2: line(join({anyArray(), "[", index(1), "][", index(1), "] = ", expr(1)})); break;
    case 3: {
      std::string a = anyArray();
      // Stored as "Key", read as "KEY" and "key", so the output shows how keys are compared.
      line(a + "[\"Key\"] = " + expr(1));
      line("printl(\"" + tag() + "\", " + a + "[\"KEY\"], " + a + "[\"key\"].x)");
      break;
    }
    case 4: {
      std::string a = anyArray(), b = newName("a");
      line(b + " = " + a);
      // Only the copy is changed, and both arrays are printed, so the output shows whether the
      // original changed with it.
      line(join({b, "[", index(1), "] = ", expr(1)}));
      line("printl(\"" + tag() + "\", " + a + "[1], \" \", " + b + "[1], \" \", " + b + ")");
      body_.arrays.push_back(b);
      break;
    }
    case 5: {
      // Only later subroutines are looked at, which keeps the calls free of cycles.
      std::vector<int> records;
      for (int s = body_.sub + 1; s < (int)subs_.size(); ++s)
        if (subs_[s].kind == SubInfo::Record && affordable(subs_[s].cost + 1)) records.push_back(s);
      if (records.empty()) return printLine();
      const SubInfo& s = subs_[c_.pick(records)];
      // Charged before the arguments are built, so calls nested in them see the smaller budget.
      charge(s.cost + 1);
      std::string q = newName("p");
      line(join({q, " = ", s.name, "(", expr(1), ", ", expr(1), ")"}));
      line("printl(\"" + tag() + "\", " + q + ".x, \",\", " + q + ".y, \",\", " + q + ")");
      body_.records.push_back(q);
      break;
    }
    case 6: {
      std::string a = anyArray();
      line(a + " = " + expr(1));
      line("printl(\"" + tag() + "\", " + a + "[1], \"|\", " + a + "[1].x, \"|\", " + a + ")");
      break;
    }
    case 7: {
      std::string p = anyRecord();
      line(p + ".x = " + expr(1));
      line(p + ".y.z = " + expr(1));
      line("printl(\"" + tag() + "\", " + p + ".x, \" \", " + p + ".y.z, \" \", " + p + ".Y.Z)");
      break;
    }
    default: {
      std::string a = anyArray();
      line(a + "[1] x = " + expr(1));  // the member [1]x
      line("printl(\"" + tag() + "\", " + a + "[1]x, \" \", " + a + "[1])");
      break;
    }
  }
}

void ScriptGenerator::typeSwitch() {
  charge(4);
  const Loop& inner = body_.loops[c_.below((uint32_t)body_.loops.size())];
  const std::string& k = inner.counter;
  std::string t = newName("t");
  // k % 4 + 1 walks the pool: k = 1 reads [2], k = 4 reads [1].
  if (!body_.pool.empty() && c_.percent(40)) {
    line(t + " = " + body_.pool + "[" + k + " % 4 + 1]");
  } else {
    // With k from 1 to 6, t is an integer, a real, a text, a real, an integer and a real.
    line("if " + k + " % 2 = 0");
    line("  " + t + " = " + realLiteral());
    line("elseif " + k + " % 3 = 0");
    line("  " + t + " = " + textLiteral());
    line("else");
    line("  " + t + " = " + (c_.percent(70) ? k : intLiteral()));
    line("end if");
  }
  known(t);
  static const char* const kOps[] = {" + ", " * ", " - ", " / 2", " # ", " = ", " < ", " % 3", " & "};
  int op = (int)c_.below(9);
  std::string use = t + kOps[op];
  // " / 2" and " % 3" already hold their right operand, which also keeps these divisors from being
  // zero.
  if (op != 3 && op != 7) use += c_.percent(50) ? t : primary(1);
  line("printl(\"" + tag() + "\", " + use + ", \" \", " + t + ")");
}

void ScriptGenerator::fileWork() {
  charge(6);
  std::string h = newName("h");
  std::string file = "\"" + stem_ + ".TXT\"";
  line(h + " = open(" + file + ", \"in-out-trunc\")");
  line("writel(" + h + ", " + expr(1) + ")");
  if (c_.percent(50)) line("writel(" + h + ")");
  line("writel(" + h + ", " + expr(1) + ")");
  line("seek(" + h + ", " + (c_.percent(80) ? "0" : "2") + ")");
  line("printl(\"" + tag() + "\", readl(" + h + "), lof(" + h + "), \" \", readl(" + h + "))");
  if (c_.percent(30)) line("printl(\"" + tag() + "\", findfirst(\"" + stem_ + "*.TXT\"))");
  line("close(" + h + ")");
}

}  // namespace zarn::corpus
