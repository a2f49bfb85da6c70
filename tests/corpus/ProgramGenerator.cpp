// A program: its sub-scripts (written first, from the last, since each may
// run only those after it), the main script, and maybe a sub-script that
// rewrites the main script while the main script runs it.
#include "ProgramGenerator.h"

#include "ScriptGenerator.h"

namespace zarn::corpus {

namespace {

// Replaces the main script's file, with a text derived from it or another.
std::string rewriter(Choices& c, const std::string& target, const std::string& script) {
  std::vector<std::string> body;
  std::string h = "h";
  // Turns each line of the text into a writel statement. The text must end in a newline: without
  // one, find() returns npos, start wraps back to 0 and the loop never ends.
  auto writeLines = [&](const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      body.push_back("  writel(h, " + quoted(text.substr(start, end - start)) + ")");
      start = end + 1;
    }
  };
  // "0" also selects the branch below that removes the file instead of opening it; the other
  // results open it with truncation.
  std::string result = "0";
  switch (c.weighted({45, 20, 10, 10, 15})) {
    case 0: writeLines(rotateLiterals(script)); result = "1"; break;  // same length
    case 1: {                                                         // every line one longer
      std::string shifted = " ";
      for (char ch : script) shifted += ch == '\n' ? std::string("\n ") : std::string(1, ch);
      // The last newline has added a space after it. Dropping it keeps the newline at the end:
      // "a\nb\n" becomes " a\n b\n".
      shifted.pop_back();
      writeLines(shifted);
      result = "2";
      break;
    }
    case 2: result = "3"; break;  // emptied
    case 3: break;                // removed
    default:
      writeLines("sub main()\n  printl(\"rewritten\")\n  return 9\nend sub\n");
      result = "4";
      break;
  }
  std::string text = "; rewrites " + target + " while it runs\nsub main()\n";
  if (result == "0") {
    text += "  printl(\"r removes \", rmfile(\"" + target + "\"))\n";
  } else {
    text += "  h = open(\"" + target + "\", \"in-out-trunc\")\n";
    for (const std::string& l : body) text += l + "\n";
    text += "  close(h)\n  printl(\"r wrote " + result + "\")\n";
  }
  return text + "  return " + result + "\nend sub\n";
}

}  // namespace

std::string ProgramFile::written() const {
  if (!crlf) return text;
  std::string bytes;
  for (char ch : text) bytes += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return bytes;
}

Program generateProgram(Choices& c, const std::string& stem, bool probes) {
  ProgramPlan plan;
  plan.stem = stem;
  plan.probes = probes;
  plan.scripts.push_back({stem + ".ZSC", 0, false});
  int subScripts = (int)c.weighted({35, 40, 20, 5});
  for (int k = 0; k < subScripts; ++k) plan.scripts.push_back({stem + char('A' + k) + ".ZSC", 0, false});
  bool rewrites = c.percent(20);
  // The rewriter comes last and has a fixed cost, since no ScriptGenerator writes it and works one
  // out.
  if (rewrites) plan.scripts.push_back({stem + "R.ZSC", 150, true});
  // The error goes to the main script or a generated sub-script, never to the rewriter.
  if (c.percent(35))
    plan.errorScript = subScripts == 0 || c.percent(55) ? 0 : c.range(1, subScripts);
  plan.selfExec = c.percent(4);

  Program program;
  std::vector<std::string> texts(plan.scripts.size());
  // Scripts run only later ones, so going backwards has each cost in the plan before an earlier
  // script checks whether it can afford the exec.
  for (int k = subScripts; k >= 0; --k) {
    ScriptGenerator g(c, plan, k);
    texts[k] = g.write();
    plan.scripts[k].cost = g.cost();
  }
  // Only the main script can get carriage returns, and only when a rewriter is present.
  program.files.push_back({plan.scripts[0].file, texts[0], rewrites});
  for (int k = 1; k <= subScripts; ++k) program.files.push_back({plan.scripts[k].file, texts[k], false});
  if (rewrites) program.files.push_back({plan.scripts.back().file, rewriter(c, plan.scripts[0].file, texts[0]), false});

  program.command = plan.scripts[0].file;
  static const char* const kArguments[] = {" 5", " abc 2.5", " \"a b\" -x", " 0x10 08 ^t"};
  // A main script that runs itself does so only while argc() is below 2, so arguments given here
  // could prevent it.
  if (!plan.selfExec && c.percent(30)) program.command += kArguments[c.below(4)];
  return program;
}

}  // namespace zarn::corpus
