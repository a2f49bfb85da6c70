// One script: constants and globals, then main and the other subroutines.
// Subroutine i calls only subroutines after it (and a recursive one calls
// itself with a smaller depth), so the calls form no cycle; the bodies are
// written from the last to the first, so that every call knows what the
// subroutine it calls costs.
#include "ScriptGenerator.h"

namespace zarn::corpus {

namespace {

// A script is written in stages by write(): topLevel() makes the constants and globals, planSubs()
// fixes the names, kinds and parameters of the subroutines, and writeSub() then fills in each one,
// the last first. body_ and lines_ start afresh for each subroutine, while subs_ carries names and
// costs from one to the next. The finished texts are put in order, with a load error if one is
// planned. The cost worked out on the way is what other scripts pay to run this one.
const std::vector<std::string> kParams = {"x", "y", "s", "n2", "t", "val", "k"};
// These are names that builtinCall() also uses, so its calls may reach the script's own
// subroutine. planSubs() draws with below(4), which must match the length.
const char* const kHidden[] = {"lcase", "ucase", "hex", "len"};

}  // namespace

ScriptGenerator::ScriptGenerator(Choices& choices, ProgramPlan& plan, int script)
    : c_(choices), plan_(plan), script_(script), stem_(plan.stem) {}

void ScriptGenerator::planSubs() {
  SubInfo main;
  main.name = "main";
  subs_.push_back(main);
  int count = script_ == 0 ? c_.range(1, 4) : (int)c_.weighted({50, 35, 15});
  for (int k = 1; k <= count; ++k) {
    SubInfo s;
    // The number drawn is cast to a Kind and also picks the prefix, so weights, prefixes and the
    // enum must keep the same order.
    s.kind = (SubInfo::Kind)c_.weighted({55, 10, 20, 8});
    static const char* const kPrefix[] = {"f", "mk", "r", "b"};
    s.name = kPrefix[s.kind] + std::to_string(k);
    if (s.kind == SubInfo::Linear) {
      s.params.push_back("d");
      s.maxDepth = c_.range(5, 30);
    } else if (s.kind == SubInfo::Binary) {
      s.params.push_back("n");
      // Kept far below the linear depth because every level makes two calls.
      s.maxDepth = c_.range(2, 6);
    }
    // A Record needs exactly two parameters, because writeSub() reads both of them.
    int more = s.kind == SubInfo::Record ? 2 : s.kind == SubInfo::Binary ? c_.range(0, 1) : c_.range(0, 3);
    std::vector<std::string> names = kParams;
    if (!globals_.empty() && c_.percent(15)) names.push_back(globals_[0]);  // hides the global
    for (int p = 0; p < more; ++p) {
      size_t i = c_.below((uint32_t)names.size());
      s.params.push_back(names[i]);
      // Removing the chosen name keeps a parameter from appearing twice; "d" and "n" are not in
      // the list, so they cannot clash either.
      names.erase(names.begin() + (long)i);
    }
    subs_.push_back(s);
  }
  if (c_.percent(8)) {
    SubInfo h;
    h.kind = SubInfo::Hiding;
    h.name = kHidden[c_.below(4)];
    h.params.push_back("t");
    h.cost = 2;
    subs_.push_back(h);
  }
  if (plan_.errorScript == script_) errorSub_ = c_.percent(40) ? 0 : (int)c_.below((uint32_t)subs_.size());
}

void ScriptGenerator::writeRecursiveBody(const SubInfo& sub) {
  const std::string& d = sub.params[0];
  const std::string rest = sub.params.size() > 1 ? sub.params[1] : "";
  if (plan_.probes) line("printl(\"@depth \", " + d + ")");
  // Builds the call to itself: the smaller depth first, then a fresh expression for each remaining
  // parameter.
  auto again = [&](const std::string& smaller) {
    std::string call = spelled(sub.name) + "(" + smaller;
    for (size_t p = 1; p < sub.params.size(); ++p) call += ", " + expr(1);
    return call + ")";
  };
  if (sub.kind == SubInfo::Binary) {
    // Stopping below 2 also covers the call with d - 2, which passes 0 when d is 2.
    line("if " + d + " < 2");
    line("  return " + d + (rest.empty() ? "" : " # " + rest));
    line("end if");
    static const char* const kJoin[] = {" + ", " # ", " - "};
    line(join({"return ", again(d + " - 1"), kJoin[c_.below(3)], again(d + " - 2")}));
    charge(4);
    return;
  }
  block(c_.range(0, 2));
  placeLabels(true);
  // For whole numbers the three tests agree: depth 1 goes on, depth 0 stops.
  static const char* const kStop[] = {" <= 0", " < 1", " < 0.5"};
  line("if " + d + kStop[c_.below(3)]);
  line("  return " + (rest.empty() || c_.percent(30) ? expr(1) : rest));
  line("end if");
  block(c_.range(0, 2));
  placeLabels(true);
  std::string v = newName("v");
  line(v + " = " + again(d + " - 1"));
  if (c_.percent(40)) line("printl(\"" + tag() + "\", " + d + ", \" \", " + v + ")");
  static const char* const kJoin[] = {" + ", " # ", " * ", " - "};
  line(join({"return ", v, kJoin[c_.below(4)], primary(1)}));
  charge(6);
}

void ScriptGenerator::writeSub(int index) {
  SubInfo& sub = subs_[index];
  lines_.clear();
  body_ = Body();
  body_.sub = index;
  for (size_t p = 0; p < sub.params.size(); ++p) {
    // A depth is read, never changed: it must go down at every level.
    bool depth = p == 0 && (sub.kind == SubInfo::Linear || sub.kind == SubInfo::Binary);
    (depth ? body_.counters : body_.names).push_back(sub.params[p]);
  }
  body_.errorHere = index == errorSub_;
  switch (sub.kind) {
    // A small budget, because the cost of one level is multiplied by the number of levels.
    case SubInfo::Linear: body_.budget = c_.range(4, 14); break;
    case SubInfo::Binary: body_.budget = 3; break;
    case SubInfo::Record:
    case SubInfo::Hiding: body_.budget = 4; break;
    default:
      if (index == 0) body_.budget = script_ == 0 ? c_.range(250, 600) : c_.range(30, 120);
      else body_.budget = c_.range(15, 80);
      // Main runs a second time through its own exec, so each run gets half.
      if (index == 0 && script_ == 0 && plan_.selfExec) body_.budget /= 2;
      break;
  }

  std::string header = "sub " + spelled(sub.name) + "(";
  for (size_t p = 0; p < sub.params.size(); ++p)
    header += (p ? (c_.percent(10) ? " " : ", ") : "") + sub.params[p];
  if (!sub.params.empty() && c_.percent(5)) header += ",";
  header += ")";
  if (c_.percent(5)) header += "  ; " + std::to_string(sub.params.size()) + " parameters";
  lines_.push_back(header);

  bool ended = false;
  if (sub.kind == SubInfo::Linear || sub.kind == SubInfo::Binary) {
    writeRecursiveBody(sub);
    ended = true;
  } else if (sub.kind == SubInfo::Record) {
    std::string p = newName("p");
    line(p + ".x = " + sub.params[0]);
    line(p + ".y = " + sub.params[1]);
    if (c_.percent(50)) line(p + " = " + sub.params[0] + " # " + sub.params[1]);
    line("return " + p);
    ended = true;
  } else if (sub.kind == SubInfo::Hiding) {
    line("return \"<\" # t # \">\"");
    ended = true;
  } else {
    if (c_.percent(20)) {
      body_.retryCounter = newName("g");
      body_.retryLabel = newName("R");
      body_.retryTimes = c_.range(2, 3);
      // A jump back repeats the body, so one pass gets a share of the budget. With 60 and three
      // times, a pass may spend 20, and the cost below comes to (20 + 2) * 3 = 66.
      body_.budget /= body_.retryTimes;
      line(body_.retryCounter + " = 0");
    }
    if (index == 0 && script_ > 0)
      line("printl(\"" + tag() + "args \", argc(), \" [\", arg(1), \"] [\", arg(2), \"]\")");
    if (index == 0 && script_ == 0 && plan_.selfExec) {
      // The second run gets two arguments, so it fails this test and does not start a third.
      line("if argc() < 2");
      line("  printl(\"" + tag() + "again \", exec(\"" + plan_.scripts[0].file + " 1 2\"))");
      line("end if");
    }
    block(index != 0 ? c_.range(2, 6) : script_ == 0 ? c_.range(5, 12) : c_.range(3, 8));
    if (index == 0) {
      // Every subroutine is called, every sub-script runs, from somewhere.
      for (int k = 1; k < (int)subs_.size(); ++k) {
        // Calls made while the block was written have set this mark; only the others get a line of
        // their own, if the budget allows.
        if (subs_[k].calledByMain) continue;
        std::string call = userCall(1, "", k);
        if (!call.empty()) line("printl(\"" + tag() + "\", " + call + ")");
      }
      for (int k = script_ + 1; k < (int)plan_.scripts.size(); ++k)
        if (!plan_.scripts[k].used && (script_ == 0 || !plan_.scripts[k].rewriter)) execSite(k);
    }
    if (body_.retryPlaced && !body_.retryUsed && jumpAllowed(openLoops(), body_.retryLoops)) retryBack();
    placeLabels(true);
    // Used when writing the statements above has not placed the planned error yet.
    if (body_.errorHere && !errorPlaced_) {
      if (c_.percent(30)) {
        badEnding();
        // The block left open must be the last thing in the body, so no RETURN may follow it.
        ended = true;
      } else {
        fault();
      }
    }
  }
  if (!ended) {
    if (c_.percent(85)) {
      charge(1);
      line("return " + expr(0));
    }
  }
  lines_.push_back(c_.percent(95) ? "end sub" : "END SUB");

  // A linear depth of 10 runs 11 levels, counted as 12. A binary depth of 6 makes at most 25
  // calls, counted as 128. Both estimates lie on the high side, so the budget holds.
  long once = (body_.spent + 2) * (body_.retryTimes ? body_.retryTimes : 1);
  if (sub.kind == SubInfo::Linear) sub.cost = once * (sub.maxDepth + 2);
  else if (sub.kind == SubInfo::Binary) sub.cost = once * (2L << sub.maxDepth);
  else if (sub.kind != SubInfo::Hiding) sub.cost = once;
}

std::vector<std::string> ScriptGenerator::topLevel() {
  std::vector<std::string> top;
  top.push_back("; " + plan_.scripts[script_].file + ", a generated program");
  body_ = Body();
  // With a budget of 0 nothing is affordable, so execCall() returns an empty text and the initial
  // values run no script.
  body_.budget = script_ == 0 && c_.percent(20) ? 80 : 0;  // room for an exec
  int n = c_.range(0, 4);
  for (int i = 0; i < n; ++i) {
    bool constant = c_.percent(40);
    std::string name = newName(constant ? "K" : "G");
    // Built before the name joins its list, so a value cannot refer to itself.
    std::string value = expr(1);
    top.push_back((constant ? "CONST " : "GLOBAL ") + name + " = " + value);
    (constant ? consts_ : globals_).push_back(name);
  }
  if (!globals_.empty() && c_.percent(4)) top.push_back("GLOBAL " + globals_[0] + " = 1 + " + globals_[0]);
  initCost_ = body_.spent;
  return top;
}

std::string ScriptGenerator::write() {
  // Must come before planSubs(), which may take a global's name for a parameter. As no subroutine
  // is planned yet, the initial values cannot call one.
  std::vector<std::string> top = topLevel();
  planSubs();
  int load = -1;
  if (plan_.errorScript == script_ && c_.percent(12)) {
    load = (int)c_.below(7);
    // An error at loading replaces the one at run time, so no subroutine is told to place another.
    errorSub_ = -1;
    errorPlaced_ = true;
  }
  std::vector<std::vector<std::string>> chunks(subs_.size());
  for (int i = (int)subs_.size() - 1; i >= 0; --i) {
    writeSub(i);
    chunks[i] = lines_;
  }
  // Counts main twice when it runs itself, with 10 added as a margin.
  cost_ = initCost_ + subs_[0].cost * (script_ == 0 && plan_.selfExec ? 2 : 1) + 10;

  switch (load) {
    case 0: chunks[0].push_back("CONST K99 = 1"); break;             // after a SUB
    case 1: chunks[0][0] = "sub mian()"; break;                       // no main
    case 2: top.push_back("stray words"); break;                      // two tokens at the top
    case 3: chunks.back().pop_back(); break;                          // no END SUB at the end
    case 4:
      top.push_back("GLOBAL G99 = " + (subs_.size() > 1 ? subs_[1].name : std::string("nosub")) + "(1)");
      break;
    case 5: top.push_back("GLOBAL G99 = 1 / 0"); break;
    case 6: chunks.back()[0] = "sub broken(x"; break;
    default: break;
  }
  // Done after the switch, which relies on main being the first chunk.
  if (chunks.size() > 1 && c_.percent(20)) std::swap(chunks[0], chunks.back());  // main last
  if (subs_.size() > 1 && subs_[1].kind == SubInfo::Plain && c_.percent(4))
    chunks.push_back({"sub " + subs_[1].name + "()", "  printl(\"never runs\")", "end sub"});

  std::string text;
  for (const std::string& l : top) text += l + "\n";
  for (const auto& chunk : chunks) {
    text += "\n";
    for (const std::string& l : chunk) text += l + "\n";
  }
  return text;
}

}  // namespace zarn::corpus
