// The planned error of a program: one faulty statement somewhere in one of
// its bodies, often behind a condition that holds on some runs only, or a
// body that ends without the END IF, WEND or NEXT that a skipped block needs.
// Every error the language reports while running has a form here.
#include "ScriptGenerator.h"

namespace zarn::corpus {

void ScriptGenerator::fault() {
  errorPlaced_ = true;
  charge(2);
  if (c_.percent(8)) {
    // A text that doubles until it is too long.
    std::string t = newName("v"), i = newName("i");
    line(t + " = \"abcdefgh\"");
    line("for " + i + " = 1 to 13");
    line("  " + t + " = " + t + " # " + t);
    line("next");
    line("printl(\"" + tag() + "\", len(" + t + "))");
    return;
  }
  if (c_.percent(5)) {
    // WHILE( loses its bracket when WEND goes back to the condition.
    std::string w = newName("w");
    line(w + " = 0");
    line("while(" + w + " < 2)");
    line("  " + w + " = " + w + " + 1");
    line("wend");
    return;
  }
  std::string bad = faultLine();
  if (c_.percent(55)) {
    std::string guard;
    if (!body_.loops.empty() && c_.percent(60))
      guard = body_.loops.back().counter + " = " + std::to_string(c_.range(1, 3));
    else
      guard = condition(1);
    line("if " + guard);
    line("  " + bad);
    line("end if");
  } else {
    line(bad);
  }
}

std::string ScriptGenerator::faultLine() {
  std::string v = newName("v");
  switch (c_.below(30)) {
    case 0: return join({v, " = (", expr(1), " + (", primary(1), " * ))"});
    case 1: return join({v, " = mid(", expr(1), ", , ", primary(1), ")"});
    case 2: return join({v, " = ", anyArray(), "[", expr(1)});
    case 3: return join({"printl(\"", tag(), "\" ", primary(1), ")"});
    case 4: return join({v, " = ", primary(1), " < ", primary(1), " < ", primary(1)});
    case 5: return v + " = 2 - - " + primary(1);
    case 6: return "if " + primary(1) + " then " + v + " = 1";
    case 7: return v + " = " + expr(1) + " zz";
    case 8: return "3 = " + v;
    case 9: return v + " = a..b";
    case 10: return join({"len(", expr(1), ", ", expr(1), ")"});
    case 11: return v + " = mid(" + expr(1) + ")";
    case 12: return "printl()";
    case 13: {
      for (int s = body_.sub + 1; s < (int)subs_.size(); ++s) {
        if (subs_[s].kind == SubInfo::Hiding) continue;
        std::string call = subs_[s].name + "(";
        int n = (int)subs_[s].params.size() + (c_.percent(50) || subs_[s].params.empty() ? 1 : -1);
        for (int p = 0; p < n; ++p) call += (p ? ", " : "") + std::to_string(p);
        return call + ")";
      }
      return "instr(" + expr(1) + ")";
    }
    case 14: return c_.percent(50) ? "nosuch(" + primary(1) + ")" : v + " = 2 + Missing()";
    case 15: return v + " = " + primary(1) + " / 0";
    case 16: return v + " = " + primary(1) + " % \"\"";
    case 17: return v + " = 7 % 0.5";
    case 18:
      if (!consts_.empty()) return join({spelled(c_.pick(consts_)), " = ", expr(1)});
      return "zscenv = " + expr(1);
    case 19: return "goto nowhere";
    case 20:
      // A label of another subroutine (one of this one would jump back without end).
      for (const auto& other : labels_)
        if (other.first != body_.sub && c_.percent(50)) return "goto " + other.second;
      return "goto L0";
    // A stray NEXT or WEND in another subroutine may go on with a loop of
    // its caller: only main has none.
    case 21: return body_.sub == 0 ? (body_.loops.empty() ? "next" : "wend") : "goto nowhere";
    case 22: return body_.loops.empty() ? "exitloop" : body_.sub == 0 ? "next" : "printl(1,)";
    case 23: {
      static const char* const kFiles[] = {"readl(3)", "close(2)", "writel(7, 1)", "lof(-1)"};
      if (c_.percent(25)) return v + " = open(\"" + stem_ + ".TXT\", \"bad\")";
      return kFiles[c_.below(4)];
    }
    case 24: return "exec(\"" + stem_ + "Z.ZSC " + primary(1) + "\")";
    case 25: {
      static const char* const kKeywords[] = {"next", "to", "end", "then", "wend"};
      return join({kKeywords[c_.below(5)], " = ", expr(1)});
    }
    case 26: return v + " = len(" + expr(1) + ")[1]";
    case 27: return v + " =";
    case 28: {
      static const char* const kFors[] = {"for 3 = 1 to 2", "for i = 1 5", "for i 1 to 2",
                                          "for i = 1 to", "for i[1] = 1 to 2"};
      return kFors[c_.below(5)];
    }
    default: return join({"if ", primary(1), " ", primary(1)});
  }
}

// Instead of the last statement of a body: a block that needs its closing
// line only when it is passed over, and has none.
void ScriptGenerator::badEnding() {
  errorPlaced_ = true;
  charge(3);
  switch (c_.below(3)) {
    case 0:
      line("if " + condition(1));
      line("  return " + expr(1));
      break;
    case 1: {
      std::string w = newName("w");
      line(w + " = 0");
      line("while " + w + " < " + bounded(0, 1, 1));
      line("  " + w + " = " + w + " + 1");
      line("  return " + expr(1));
      break;
    }
    default:
      line(join({"for ", newName("i"), " = 1 to ", bounded(0, 1, 1)}));
      line("  return " + expr(1));
      break;
  }
}

}  // namespace zarn::corpus
