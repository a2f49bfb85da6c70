// Calls as statements and exec where its value is used.
#include "ScriptGenerator.h"

namespace zarn::corpus {

void ScriptGenerator::callStatement() {
  charge(1);
  // The weights add up to 100: a bare call 40, an assigned one 25, exec 25, a printed call 10. An
  // empty text from userCall or execCall means there is no call to write, and a print line takes
  // its place.
  switch (c_.weighted({40, 25, 25, 10})) {
    case 0: {
      std::string u = userCall(1);
      if (!u.empty()) line(u);
      else printLine();
      break;
    }
    case 1: {
      std::string u = userCall(1);
      if (u.empty()) return printLine();
      std::string v = newName("v");
      line(v + " = " + u);
      known(v);
      break;
    }
    case 2: {
      std::string e = execCall(1);
      if (e.empty()) return printLine();
      if (c_.percent(50)) line(e);
      else line("printl(\"" + tag() + "\", " + e + ")");
      break;
    }
    default: {
      std::string u = userCall(1);
      if (u.empty()) return printLine();
      line("printl(\"" + tag() + "\", " + u + ")");
      break;
    }
  }
}

// exec where its value is used: printed, assigned, as a condition, a FOR
// limit, an index, an argument, a WHILE condition evaluated every turn.
void ScriptGenerator::execSite(int only) {
  charge(1);
  // At the deepest block level the weights of if, for and while become 0, and weighted() cannot
  // choose those.
  const uint32_t nest = body_.depth < kDeepestBlock ? 1 : 0;
  // 7 reads an element whose index runs exec.
  int form = (int)c_.weighted({25, 12, 14 * nest, 12 * nest, 10, 10, 10 * nest, only < 0 ? 3u : 0u});
  // The while condition can be evaluated with its counter at 0, 1 and 2, so its exec counts three
  // times.
  long turns = form == 6 ? 3 : 1;
  // Indexed by form, so the order must match the cases of the switch below.
  static const char* const kContexts[] = {"statement", "statement", "condition", "limit",
                                          "index", "argument", "condition", "index"};
  body_.mult *= turns;
  std::string e;
  {
    ExecContext context(context_, kContexts[form]);
    e = execCall(1, only);
  }
  // Restored before the empty check, so that the early return leaves the multiplier as it was.
  body_.mult /= turns;
  if (e.empty()) return printLine();
  switch (form) {
    case 1: {
      std::string v = newName("v");
      line(v + " = " + e);
      line("printl(\"" + tag() + "\", " + v + ")");
      known(v);
      break;
    }
    case 2:
      line(join({"if ", e, c_.percent(50) ? " > " : " <> ", intLiteral()}));
      ++body_.depth;
      block(1);
      --body_.depth;
      line("end if");
      break;
    case 3: {
      std::string i = newName("i");
      // A remainder of 0 or 1 gives the limit 2 or 3, so a large exec value cannot make the loop
      // long.
      line("for " + i + " = 1 to (" + e + " % 2 + 2)");
      loopBlock(true, i, 3, 1);
      line("next");
      counted(i);
      break;
    }
    case 4: {
      std::string a = anyArray();
      switch (c_.below(3)) {
        case 0: line(a + "[" + e + "] = " + expr(1)); break;
        case 1: line(a + "[1][" + e + "] = " + expr(1)); break;
        default: line(a + ".m[" + e + "] = " + expr(1)); break;
      }
      line(join({"printl(\"", tag(), "\", ", a, "[1][", std::to_string(c_.range(-1, 3)), "], ", a, ".m[3])"}));
      break;
    }
    case 5: {
      std::string u = userCall(1, e);
      // Without a user function to call, mid still takes the exec value as an argument.
      if (u.empty()) u = "mid(\"abcdef\", " + e + ")";
      line("printl(\"" + tag() + "\", " + u + ")");
      break;
    }
    case 6: {
      std::string w = newName("w");
      line(w + " = 0");
      line("while " + w + " < 2 and (" + e + ")");
      // The counter is raised before the generated body, and the test on it ends the loop after
      // two turns even when exec stays true.
      line("  " + w + " = " + w + " + 1");
      loopBlock(false, w, 3, 1);
      line("wend");
      counted(w);
      break;
    }
    case 7: line(join({"printl(\"", tag(), "\", ", anyArray(), "[", e, "])"})); break;
    default: line("printl(\"" + tag() + "\", " + e + ")"); break;  // 0
  }
}

}  // namespace zarn::corpus
